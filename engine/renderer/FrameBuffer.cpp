/*
 * Keeps a registry of every live FrameBuffer plus one default that wraps whatever frame buffer was
 * bound when it was made. Construction registers and destruction unregisters. clearAllFBOs binds
 * and clears each registered buffer with its own clear values and then rebinds the default.
 */
#include "engine/renderer/FrameBuffer.h"

#include "engine/platform/GLCall.h"

namespace engine::experimental {

namespace {

// Every live frame buffer, in address order.
std::set<FrameBuffer*>& registry()
{
    static std::set<FrameBuffer*> frameBuffers;
    return frameBuffers;
}

FrameBuffer* s_defaultFBO = nullptr;

} // namespace

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* glView)
{
    if (s_defaultFBO)
        return s_defaultFBO;
    auto* frameBuffer = new FrameBuffer;
    // Without a view the new object is released and null returned; nothing is remembered, so a
    // later call with a view tries again.
    if (!glView) {
        frameBuffer->release();
        return nullptr;
    }
    GLint bound = 0;
    glcall::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    frameBuffer->_fbo = static_cast<GLuint>(bound);
    frameBuffer->_isDefault = true;
    // s_defaultFBO takes no reference of its own; the destructor resets it when this object goes.
    frameBuffer->autorelease();
    s_defaultFBO = frameBuffer;
    return frameBuffer;
}

FrameBuffer* FrameBuffer::getDefaultFBO()
{
    return s_defaultFBO;
}

void FrameBuffer::clearAllFBOs()
{
    // Order is by address, not by creation; the default buffer is included because it registered
    // in its constructor.
    for (FrameBuffer* frameBuffer : registry())
        frameBuffer->clearFBO();
    if (s_defaultFBO)
        s_defaultFBO->applyFBO();
}

FrameBuffer::FrameBuffer()
{
    registry().insert(this);
}

FrameBuffer::~FrameBuffer()
{
    // The default one also leaves the registry and is forgotten, so a later
    // director does not clear through a freed object.
    registry().erase(this);
    if (_isDefault) {
        if (s_defaultFBO == this)
            s_defaultFBO = nullptr;
        return;
    }
    // Zero means no GL object was ever attached to this buffer.
    if (_fbo)
        glcall::deleteFramebuffers(1, &_fbo);
}

void FrameBuffer::applyFBO()
{
    glcall::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Completeness is not examined.
    glcall::checkFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    glcall::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glcall::clearDepth(_clearDepth);
    glcall::clearStencil(_clearStencil);
    glcall::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace engine::experimental
