#pragma once

#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

// Triangles of a program state shared by nodes that differ only in a few
// vec4 uniforms (a label's text and effect colours). The command carries
// those values: they are set, in order, where a run of its material starts,
// and they are part of the material, so neighbours with equal values share
// one draw call. The state's own uniform records are not applied. The
// program's built-in uniforms get an identity model-view, since the renderer
// has placed the vertices already: a program that applies a model-view of
// its own draws them where they are.
class UniformTrianglesCommand : public TrianglesCommand {
public:
    static constexpr int kMaxUniforms = 2;

    struct Uniform {
        GLint location = -1;
        Color4F value;
    };

    UniformTrianglesCommand() = default;
    ~UniformTrianglesCommand() override = default;
    UniformTrianglesCommand(const UniformTrianglesCommand&) = default;
    UniformTrianglesCommand& operator=(const UniformTrianglesCommand&) = default;

    // TrianglesCommand::init with the command's uniforms: those at a
    // location below 0 are left out, and so is any beyond kMaxUniforms.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags, const Uniform* uniforms,
              int uniformCount);

    void useMaterial() const override;

    int getUniformCount() const { return _uniformCount; }

protected:
    void generateMaterialID() override;

    GLint _locations[kMaxUniforms] = {-1, -1};
    Color4F _values[kMaxUniforms];
    int _uniformCount = 0;
};

} // namespace engine
