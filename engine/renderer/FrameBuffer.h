#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>
#include <set>

namespace engine {
class GLView;
} // namespace engine

namespace engine::experimental {

// A GL frame buffer object with the values it is cleared to. The only one
// the system makes is the default frame buffer, which stands for the
// window's own: the director creates it when its view is attached and
// clears every registered frame buffer at the start of each frame. Main
// thread only.
class FrameBuffer : public Ref {
public:
    // The default frame buffer, made on the first call: with a view it wraps
    // the frame buffer bound at that moment (the window's) and is returned
    // autoreleased; without one there is none.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* glView);
    // The default frame buffer when one exists, else null.
    static FrameBuffer* getDefaultFBO();
    // Clears every registered frame buffer, then binds the default one.
    static void clearAllFBOs();

    // A default frame buffer leaves its GL object alone.
    ~FrameBuffer() override;

    // Binds the frame buffer object.
    void applyFBO();

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    int8_t getClearStencil() const { return _clearStencil; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }

private:
    // Registers itself.
    FrameBuffer();

    void clearFBO();

    GLuint _fbo = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    bool _isDefault = false;
};

} // namespace engine::experimental
