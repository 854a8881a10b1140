#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

// Home of the render-state block; holds no state of its own.
class RenderState {
public:
    RenderState() = delete;

    // A set of fixed-function states (blending, culling, winding, depth). Its
    // bits mark the states that differ from the block defaults; only those are
    // applied, and of those only the ones that differ from the default block,
    // which mirrors what GL currently has.
    class StateBlock : public Ref {
    public:
        enum Bits : uint32_t {
            RS_BLEND = 0x1,
            RS_BLEND_FUNC = 0x2,
            RS_CULL_FACE = 0x4,
            RS_DEPTH_TEST = 0x8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_FRONT_FACE = 0x800,
        };

        // GL's state as last set through the engine. Created and retained by
        // the director; null before it starts and after it resets.
        static StateBlock* defaultState;

        // Autoreleased, with the block defaults.
        static StateBlock* create();

        ~StateBlock() override;

        // Puts every state marked in the default block and not in overrideBits
        // back to its block default, in GL and in the default block.
        static void restore(uint32_t overrideBits);

        // restore(bits), then bindNoRestore.
        void bind();
        // Applies the marked states that differ from the default block.
        void bindNoRestore();

        void setBlend(bool enabled);
        void setBlendSrc(GLenum factor);
        void setBlendDst(GLenum factor);
        void setCullFace(bool enabled);
        void setCullFaceSide(GLenum side);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum function);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        uint32_t getBits() const { return _bits; }

    private:
        StateBlock() = default;

        void setBit(uint32_t bit, bool on) { _bits = on ? (_bits | bit) : (_bits & ~bit); }

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        // Carried along but never applied.
        bool _stencilTestEnabled = false;
        GLuint _stencilWrite = 0xFFFFFFFF;
        GLenum _stencilFunction = GL_ALWAYS;
        GLint _stencilFunctionRef = 0;
        GLuint _stencilFunctionMask = 0xFFFFFFFF;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        uint32_t _bits = 0;
    };
};

} // namespace engine
