/*
 * Material, particle and model hooks that do nothing: loads and draws have no effect, every
 * material sorts as 1, and releasing render resources frees only the textures.
 */
#include "game/world/ModelsMaterialsParticlesStandIn.h"

#include "game/world/ToolkitTextures.h"

void MaterialScriptLoad(const std::string&) {}

void MaterialsFreeAll() {}

int32_t MaterialSortValue(int32_t)
{
    return 1;
}

void DrawItemWithMaterial(const DrawItem&) {}

void ParticleScriptLoad(const std::string&) {}

void ParticlesInit() {}

void ParticlesFreeAll() {}

void ParticlesDraw(ModelInstance&) {}

void SkinCacheSweep() {}

void DrawSkinnedModel(ModelInstance&, int32_t, const AnimationLayer*) {}

void SkinItemGeometry(DrawGeometry&) {}

void ReleaseRenderResources()
{
    TexturesFreeAll();
}
