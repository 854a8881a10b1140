/*
 * A render command for indexed triangles that also carries the material they are drawn with. init
 * stores the geometry and recomputes the material id when the texture, program state or blending
 * changes, and useMaterial puts that material into GL state.
 */
#include "engine/renderer/TrianglesCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialHash.h"

namespace engine {

TrianglesCommand::TrianglesCommand()
{
    _type = Type::TRIANGLES_COMMAND;
}

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv,
                            uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);

    _triangles = triangles;
    // Example: 8 indices become 6, which drops the trailing partial triangle.
    if (_triangles.indexCount % 3 != 0)
        _triangles.indexCount = _triangles.indexCount / 3 * 3;
    _mv = mv;

    // generateMaterialID is virtual, so a subclass's override runs here as well.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst
        || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::generateMaterialID()
{
    // Unlike a quad command, one with uniform records still shares the batch
    // buffers; its id 0 only starts a new draw call.
    if (!_glProgramState || _glProgramState->getUniformCount() > 0)
        _materialID = 0;
    else
        _materialID = materialHash(_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType);
}

void TrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // Without a program state, only the texture and the blending are set.
    if (_glProgramState)
        _glProgramState->apply(_mv);
}

} // namespace engine
