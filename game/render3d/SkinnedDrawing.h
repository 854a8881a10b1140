#pragma once

#include "game/render3d/DrawItem.h"
#include "game/render3d/ModelInstance.h"
#include "game/render3d/ToolkitMath.h"

#include <cstdint>

// A model instance turned into draw items, and the CPU skinning that gives
// the items their vertex positions when they are drawn.

// The skinning cache's key of a sub-mesh of a model variant.
int64_t SkinPartKey(int32_t handle, int32_t subMesh, int32_t variant);

// Queues one draw item per sub-mesh of the instance's variant (clamped). A
// skeletal instance whose every sub-mesh is in the skinning cache under its
// animation key is not animated again; otherwise it is animated once, by the
// layers when there are any. Instances showing the same frames (or layers)
// of one skeleton in a pass share the bone matrices the first of them made. Ignored unless the model is ready.
void DrawSkinnedModel(ModelInstance& instance, int32_t layerCount, AnimationLayer* layers);

// Gives the geometry the positions it is drawn with: the interpolated vertex
// frames, or the vertices skinned by the pass's bone palette (through the
// skinning cache when the instance uses it, else into a buffer of the pass
// that every item of the sub-mesh under the same bone matrices draws from).
// Static geometry stays as it is.
void SkinItemGeometry(DrawGeometry& geometry);

// Deletes the buffers that hold the skinned positions of the passes.
void SkinnedPositionsFreeAll();

// Skins the vertices into out (3 floats each): a vertex with one influence
// is its bone's matrix applied to the weight's position, one with several
// the weighted sum. Influences of bones beyond the palette are left out.
void SkinVertices(const BoneWeight* weights, const uint8_t* influenceCounts, int32_t vertexCount,
                  const Matrix4x4* palette, int32_t paletteCount, float* out);
