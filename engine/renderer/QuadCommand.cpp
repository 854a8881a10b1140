/*
 * Keeps one quad draw's material (texture, program state and blend function), the quads to draw
 * and the model-view matrix. It also derives the material id that the renderer uses to merge
 * neighbouring commands. init must run each frame before the renderer reads the command.
 * useMaterial applies the same three parts that went into the id.
 */
#include "engine/renderer/QuadCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialHash.h"

namespace engine {

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, int32_t quadCount, const Mat4& mv,
                       uint32_t flags)
{
    // Sets the global order, the 3D flag and the depth before the quad fields are filled.
    RenderCommand::init(globalOrder, mv, flags);

    _quadCount = quadCount;
    _quads = quads;
    _mv = mv;

    // Uniform values changed inside the same program state do not trigger a recompute here.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst
        || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID()
{
    // Cleared first, so a command reused with a new state can batch again.
    _skipBatching = false;
    if (!_glProgramState) {
        _materialID = 0;
        return;
    }
    // Two states with uniforms could hash alike while drawing differently, so each draws on its
    // own.
    if (_glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        _skipBatching = true;
        return;
    }
    _materialID = materialHash(_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType);
}

void QuadCommand::useMaterial() const
{
    // The texture and blend function are set even with a null program state.
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->applyGLProgram(_mv);
        _glProgramState->applyUniforms();
    }
}

} // namespace engine
