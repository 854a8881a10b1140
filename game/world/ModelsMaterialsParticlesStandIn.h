#pragma once

#include "game/world/DrawItem.h"
#include "game/world/ModelInstance.h"

#include <cstdint>
#include <string>

// Stand-ins for the toolkit's models, materials and particles, which draw
// through the 3D frame but are built separately: each does what the frame
// needs while there are none (no materials, no models, no emitters). The
// real ones take these names and this file goes.

// Materials: parse "shaders/shaders.all", free the table, the sort value of
// a slot (1 for an empty one), draw an item through its material's stages
// (an empty slot draws nothing).
void MaterialScriptLoad(const std::string& text);
void MaterialsFreeAll();
int32_t MaterialSortValue(int32_t material);
void DrawItemWithMaterial(const DrawItem& item);

// Particles: parse "shaders/particle.all", build the shared quad tables,
// free every emitter and effect, draw an emitter's instance.
void ParticleScriptLoad(const std::string& text);
void ParticlesInit();
void ParticlesFreeAll();
void ParticlesDraw(ModelInstance& instance);

// Models: the skinning cache's sweep, an instance's draw items, the
// draw-time skinning of an item's geometry (static geometry stays as it is).
void SkinCacheSweep();
void DrawSkinnedModel(ModelInstance& instance, int32_t layerCount, const AnimationLayer* layers);
void SkinItemGeometry(DrawGeometry& geometry);

// The release of the render resources; models, emitters and material marks
// join the textures here once they exist.
void ReleaseRenderResources();
