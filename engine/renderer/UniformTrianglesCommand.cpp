/*
 * Keeps up to two vec4 uniforms beside the triangles and folds them into the material id.
 * useMaterial sets those uniforms itself rather than applying the program state's uniform records.
 */
#include "engine/renderer/UniformTrianglesCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialHash.h"

#include <cstring>

namespace engine {

void UniformTrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                                   const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv,
                                   uint32_t flags, const Uniform* uniforms, int uniformCount)
{
    GLint locations[kMaxUniforms] = {-1, -1};
    Color4F values[kMaxUniforms];
    int count = 0;
    // Valid entries are packed to the front: locations {-1, 4, 7} give count 2 with {4, 7}, and
    // any further valid entry would be dropped.
    for (int i = 0; i < uniformCount && count < kMaxUniforms; ++i) {
        if (uniforms[i].location < 0)
            continue;
        locations[count] = uniforms[i].location;
        values[count] = uniforms[i].value;
        ++count;
    }
    // Compared bit for bit, as the material key hashes them.
    const bool uniformsChanged = count != _uniformCount
        || std::memcmp(locations, _locations, sizeof(GLint) * static_cast<size_t>(count)) != 0
        || std::memcmp(values, _values, sizeof(Color4F) * static_cast<size_t>(count)) != 0;
    if (uniformsChanged) {
        // Whole arrays are copied, so unused slots keep their defaults. The uniforms are stored
        // before the base init because that init may call the overridden generateMaterialID, which
        // hashes them.
        std::memcpy(_locations, locations, sizeof(locations));
        std::memcpy(_values, values, sizeof(values));
        _uniformCount = count;
    }

    TrianglesCommand::init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
    // The base init renews the key only for a new texture, program state or blending.
    if (uniformsChanged)
        generateMaterialID();
}

void UniformTrianglesCommand::generateMaterialID()
{
    if (!_glProgramState) {
        _materialID = 0;
        return;
    }
    // Unlike the base class, a command with uniforms still gets a real key, because the uniform
    // values are part of it.
    _materialID = materialHash(_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType, _locations,
                               _values, _uniformCount);
}

void UniformTrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (!_glProgramState)
        return;
    _glProgramState->applyGLProgram(Mat4::IDENTITY);
    _glProgramState->applyAttributes(true);
    GLProgram* program = _glProgramState->getGLProgram();
    // Each stored uniform is sent as a vec4 at its location, in stored order.
    for (int i = 0; i < _uniformCount; ++i)
        program->setUniformLocationWith4f(_locations[i], _values[i].r, _values[i].g, _values[i].b, _values[i].a);
}

} // namespace engine
