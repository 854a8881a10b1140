/*
 * Frees every model, the live particle emitters, the materials' texture marks and then the toolkit
 * textures, in that order.
 */
#include "game/render3d/RenderResources.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ToolkitTextures.h"

void ReleaseRenderResources()
{
    ModelsFreeAll();
    ParticlesClearAll();
    MaterialsClearTextureMarks();
    TexturesFreeAll();
}
