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

int32_t ModelGet(const std::string&)
{
    return 0;
}

int32_t MaterialGet(const std::string&)
{
    return 0;
}

int32_t ParticleEffectGet(const std::string&)
{
    return 0;
}

void ReleaseRenderResources()
{
    TexturesFreeAll();
}
