/*
 * Sorts render commands into five lists by global order and the 3D and transparency flags. It
 * sorts the three lists that need an order and saves and restores the GL depth and cull state
 * around a queue's run. Commands are held as raw pointers and never owned. clear empties the lists
 * for the next frame.
 */
#include "engine/renderer/RenderQueue.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

#include <algorithm>

namespace engine {

void RenderQueue::push_back(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    // A NaN order fails both comparisons and lands in the zero-order lists.
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0.0f) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (!command->is3D()) {
        _commands[GLOBALZ_ZERO].push_back(command);
    } else if (command->isTransparent()) {
        _commands[TRANSPARENT_3D].push_back(command);
    } else {
        _commands[OPAQUE_3D].push_back(command);
    }
}

size_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& list : _commands)
        total += list.size();
    return total;
}

void RenderQueue::sort()
{
    auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    // std::sort is not stable, so commands with equal global order may change their relative
    // order; OPAQUE_3D and GLOBALZ_ZERO keep insertion order.
    std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
    // Greater depth first gives back-to-front drawing for transparent 3D commands.
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
              [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
}

void RenderQueue::clear()
{
    for (auto& list : _commands)
        list.clear();
}

void RenderQueue::saveRenderState()
{
    // This must run before the queue's commands change GL state, so that restoreRenderState puts
    // back what was found.
    _isDepthEnabled = glcall::isEnabled(GL_DEPTH_TEST) == GL_TRUE;
    _isCullEnabled = glcall::isEnabled(GL_CULL_FACE) == GL_TRUE;
    GLboolean depthWrite = GL_FALSE;
    glcall::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _isDepthWrite = depthWrite == GL_TRUE;
}

void RenderQueue::restoreRenderState()
{
    if (_isCullEnabled)
        glcall::enable(GL_CULL_FACE);
    else
        glcall::disable(GL_CULL_FACE);

    if (_isDepthEnabled)
        glcall::enable(GL_DEPTH_TEST);
    else
        glcall::disable(GL_DEPTH_TEST);

    glcall::depthMask(_isDepthWrite ? GL_TRUE : GL_FALSE);

    // Keeps the default state block's cached flags matching the values just written to GL; it is
    // skipped when there is no default block.
    if (RenderState::StateBlock* defaultState = RenderState::StateBlock::defaultState) {
        defaultState->setCullFace(_isCullEnabled);
        defaultState->setDepthTest(_isDepthEnabled);
        defaultState->setDepthWrite(_isDepthWrite);
    }
}

} // namespace engine
