/*
 * Gives the 2D side its engine hooks: the director's renderer, six world layer group commands made
 * on first use and kept in a file-level array, and a scissor push and pop pair. Every call asks
 * the director afresh and does nothing without a director or GL view. The scissor calls make the
 * renderer draw its queue before changing the clip, so commands already queued draw under the clip
 * that was set when they were queued.
 */
#include "game/render3d/RenderLayers.h"

#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"

#include <cfloat>
#include <cmath>

namespace {

// Null until GetWorldRenderGroups fills all six, and null again after FreeWorldRenderGroups.
std::array<engine::GroupCommand*, kWorldRenderLayers> s_layers{};

bool isZeroRect(const engine::Rect& r)
{
    // Each component must lie within FLT_EPSILON of zero; the scissor calls treat such a rectangle
    // as no clip.
    return std::fabs(r.origin.x) < FLT_EPSILON && std::fabs(r.origin.y) < FLT_EPSILON
        && std::fabs(r.size.width) < FLT_EPSILON && std::fabs(r.size.height) < FLT_EPSILON;
}

engine::GLView* glView()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getOpenGLView() : nullptr;
}

void renderQueued()
{
    if (engine::Renderer* renderer = GetRendererCached())
        renderer->render();
}

} // namespace

engine::Renderer* GetRendererCached()
{
    // Asked of the director each time: the director may be made again
    // (tests do), the toolkit's lifetime is not tied to it.
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getRenderer() : nullptr;
}

const std::array<engine::GroupCommand*, kWorldRenderLayers>& GetWorldRenderGroups()
{
    // Only the first slot is checked, because the six are made and freed together.
    if (!s_layers[0]) {
        for (engine::GroupCommand*& layer : s_layers)
            layer = new engine::GroupCommand;
    }
    return s_layers;
}

void SubmitWorldRenderGroups()
{
    engine::Renderer* renderer = GetRendererCached();
    if (!renderer)
        return;
    for (engine::GroupCommand* layer : GetWorldRenderGroups())
        renderer->addCommand(layer);
    renderer->render();
}

void FreeWorldRenderGroups()
{
    for (engine::GroupCommand*& layer : s_layers) {
        delete layer;
        layer = nullptr;
    }
}

bool HasRenderContext()
{
    return glView() != nullptr;
}

float FlipY(float y)
{
    engine::GLView* view = glView();
    return view ? view->getVisibleSize().height - y : -y;
}

void ScissorPush(const engine::Rect& rect, ScissorState& state)
{
    state = ScissorState{};
    engine::GLView* view = glView();
    if (isZeroRect(rect) || !view)
        return;
    renderQueued();
    state.saved = view->getScissorRect();
    state.wasEnabled = view->isScissorEnabled();
    engine::glcall::enable(GL_SCISSOR_TEST);
    // The bottom edge in bottom-left terms: with a visible height of 600, y 100 and height 50,
    // FlipY(100) = 500, minus 50 gives 450.
    view->setScissorInPoints(rect.origin.x, FlipY(rect.origin.y) - rect.size.height, rect.size.width,
                             rect.size.height);
}

void ScissorPop(const ScissorState& state)
{
    engine::GLView* view = glView();
    if (!view)
        return;
    // A zero saved box leaves nothing to restore. Otherwise the old box returns and the test goes
    // off, and below it is switched on again only if it was on at the push.
    if (!isZeroRect(state.saved)) {
        renderQueued();
        view->setScissorInPoints(state.saved.origin.x, state.saved.origin.y, state.saved.size.width,
                                 state.saved.size.height);
        engine::glcall::disable(GL_SCISSOR_TEST);
    }
    if (state.wasEnabled)
        engine::glcall::enable(GL_SCISSOR_TEST);
}
