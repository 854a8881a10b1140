/*
 * Frees models, particles, material texture marks and textures, in that order.
 */
#include "game/world/RenderResources.h"

#include "game/world/MaterialTable.h"
#include "game/world/ModelRegistry.h"
#include "game/world/ParticleEmitter.h"
#include "game/world/ToolkitTextures.h"

void ReleaseRenderResources()
{
    ModelsFreeAll();
    ParticlesClearAll();
    MaterialsClearTextureMarks();
    TexturesFreeAll();
}
