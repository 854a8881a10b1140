/*
 * Sets up and tears down the 3D renderer and brackets each 3D frame. RendererInit resets the
 * toolkit state, reads the material and particle scripts, initialises particle drawing and the
 * draw queue, and only then marks the toolkit ready; RendererShutdown releases these. A frame runs
 * Render3DBegin (clear, projection push, multisampling), then Render3DFrame (draw the pass's
 * instances, flush), then Render3DEnd (pop, restore state), in that order. Two retained state
 * blocks, one with blending left on, are handed to drawing code and can be switched to ignore
 * depth for overlays.
 */
#include "game/render3d/Render3D.h"

#include "game/render3d/DrawQueue.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleDrawing.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/RenderResources.h"
#include "game/base/ResourcePaths.h"
#include "game/render3d/SkinCache.h"
#include "game/render3d/SkinnedDrawing.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"

#include "engine/base/Director.h"
#include "engine/math/Mat4.h"
#include "engine/math/MathBase.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

#include <cmath>
#include <cstring>

namespace {

using engine::kDegreesToRadians;

// Null until the first Render3DBegin, so RenderStateMaterial and RenderStatePlain return null
// before then.
engine::RenderState::StateBlock* s_materialBlock = nullptr;
engine::RenderState::StateBlock* s_plainBlock = nullptr;

void setNormal3DStates(engine::RenderState::StateBlock* block)
{
    block->setBlend(false);
    block->setBlendSrc(GL_ONE);
    block->setBlendDst(GL_ZERO);
    block->setDepthTest(true);
    block->setDepthWrite(true);
    block->setCullFace(true);
    block->setCullFaceSide(GL_BACK);
}

void prepareStateBlocks()
{
    // Each block is created and retained once, and released by safeRelease in RendererShutdown.
    for (engine::RenderState::StateBlock** block : {&s_materialBlock, &s_plainBlock}) {
        if (!*block) {
            *block = engine::RenderState::StateBlock::create();
            (*block)->retain();
        }
    }
    // Reapplied on every call, so depth changes made by Render3DSetOverlay are undone at the next
    // Render3DBegin.
    setNormal3DStates(s_plainBlock);
    // Blending stays on in the material block; each stage sets its factors.
    setNormal3DStates(s_materialBlock);
    s_materialBlock->setBlend(true);
}

void readScript(const char* name, void (*parse)(const std::string&))
{
    std::string text;
    {
        PopupNoticeGuard quiet;
        text = ReadTextFile(name);
    }
    // An empty or unreadable file is not parsed, and its table stays empty.
    if (!text.empty())
        parse(text);
}

bool antialiasing()
{
    return ToolkitIntegerSetting("AntialiasingLevel") > 0;
}

} // namespace

bool RendererInit()
{
    ToolkitState& s = Toolkit();
    // The whole state is reset first; without a director or view the viewport stays 0 and
    // Render3DBegin falls back to an aspect of 1.
    s = ToolkitState{};
    if (engine::Director* director = engine::Director::getInstanceIfExists()) {
        if (engine::GLView* view = director->getOpenGLView()) {
            s.viewportWidth = static_cast<int32_t>(view->getFrameSize().width);
            s.viewportHeight = static_cast<int32_t>(view->getFrameSize().height);
        }
    }
    readScript("shaders/shaders.all", MaterialScriptLoad);
    // ready is still false here, so ParticleEffectGet returns 0 until initialisation ends and no
    // particle material is looked up during parsing.
    readScript("shaders/particle.all", ParticleScriptLoad);
    ParticlesInit();
    DrawQueueInit();
    s.ready = true;
    return true;
}

void RendererShutdown()
{
    ReleaseRenderResources();
    ParticlesFreeAll();
    MaterialsFreeAll();
    DrawQueueFree();
    engine::safeRelease(s_materialBlock);
    engine::safeRelease(s_plainBlock);
    Toolkit().ready = false;
}

void ClampClipDistances(float& nearDistance, float& farDistance)
{
    // Rounds up, then keeps near at least 0.01 and far at least 1 beyond near: near 0.3 and far
    // 0.5 become 1 and 2.
    nearDistance = std::ceil(nearDistance);
    farDistance = std::ceil(farDistance);
    if (nearDistance < 0.01f)
        nearDistance = 0.01f;
    if (farDistance < nearDistance + 1.0f)
        farDistance = nearDistance + 1.0f;
}

void Render3DBegin(const FrameParams& params, GLbitfield clearMask)
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director)
        return;
    ToolkitState& s = Toolkit();
    prepareStateBlocks();
    ClampClipDistances(s.nearDistance, s.farDistance);

    if (engine::Renderer* renderer = director->getRenderer())
        renderer->setClearColor(engine::Color4F(s.fogColor[0], s.fogColor[1], s.fogColor[2], 1.0f));
    // Depth writes are enabled only for the clear so the depth buffer is reset, then turned off,
    // also in the default state block.
    engine::glcall::depthMask(GL_TRUE);
    engine::glcall::clearColor(s.fogColor[0], s.fogColor[1], s.fogColor[2], 1.0f);
    engine::glcall::clear(clearMask);
    engine::glcall::depthMask(GL_FALSE);
    if (engine::RenderState::StateBlock* defaults = engine::RenderState::StateBlock::defaultState)
        defaults->setDepthWrite(false);
    if (antialiasing())
        engine::glcall::enable(GL_MULTISAMPLE);

    const float aspect = s.viewportHeight > 0
        ? static_cast<float>(s.viewportWidth) / static_cast<float>(s.viewportHeight)
        : 1.0f;
    // Half the frustum's height at the near plane: a 90 degree field of view at near 1 gives top
    // 1, and with a 16:9 viewport right is about 1.78.
    const float top = std::tan(params.fovVertical * kDegreesToRadians * 0.5f) * s.nearDistance;
    const float right = top * aspect;
    Matrix4x4 projection = kIdentityMatrix;
    MatrixFrustum(projection.data(), -right, right, -top, top, s.nearDistance, s.farDistance);
    engine::Mat4 matrix;
    std::memcpy(matrix.m, projection.data(), sizeof(matrix.m));
    director->pushMatrix(engine::Director::MatrixStackType::PROJECTION);
    director->loadMatrix(engine::Director::MatrixStackType::PROJECTION, matrix);
    // Counted so Render3DEnd pops only what was pushed here.
    ++s.projectionPushes;
}

void Render3DFrame(const FrameParams& params)
{
    const ToolkitClientHooks& hooks = GetToolkitClientHooks();
    if (hooks.beginTiming)
        hooks.beginTiming(kToolkitTimingSlot);

    ToolkitState& s = Toolkit();
    s.frame = params;
    s.bonePalette.Reset();
    SkinCacheSweep();
    DrawPassLists& pass = DrawPass();
    for (int32_t i = 0; i < pass.instanceCount; ++i) {
        InstanceEntry& entry = pass.instances[static_cast<size_t>(i)];
        // Entries of any other kind are skipped.
        if (entry.instance->kind == ModelInstance::kKindModel)
            DrawSkinnedModel(*entry.instance, entry.layerCount, entry.layers);
        else if (entry.instance->kind == ModelInstance::kKindParticleEmitter)
            ParticlesDraw(*entry.instance);
    }
    // Flushed once after every instance has queued its items.
    DrawQueueFlush();

    if (hooks.endTiming)
        hooks.endTiming(kToolkitTimingSlot);
}

void Render3DEnd()
{
    ToolkitState& s = Toolkit();
    engine::Director* director = engine::Director::getInstanceIfExists();
    // Only what Render3DBegin pushed: popping the stack's last matrix would empty it.
    if (director && s.projectionPushes > 0) {
        director->popMatrix(engine::Director::MatrixStackType::PROJECTION);
        --s.projectionPushes;
    }
    if (antialiasing())
        engine::glcall::disable(GL_MULTISAMPLE);
    // Returns the render state to its defaults after the frame.
    engine::RenderState::StateBlock::restore(0);
}

engine::RenderState::StateBlock* RenderStateMaterial()
{
    return s_materialBlock;
}

engine::RenderState::StateBlock* RenderStatePlain()
{
    return s_plainBlock;
}

void Render3DSetOverlay(bool overlay)
{
    // Before the first Render3DBegin there are no blocks, and the call does nothing.
    if (!s_materialBlock || !s_plainBlock)
        return;
    if (!overlay) {
        // Leaving overlay mode restores the normal depth test and depth writes through
        // prepareStateBlocks.
        prepareStateBlocks();
        return;
    }
    for (engine::RenderState::StateBlock* block : {s_materialBlock, s_plainBlock}) {
        block->setDepthTest(false);
        block->setDepthWrite(false);
    }
}
