#pragma once

#include "engine/math/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

namespace engine {

class GLProgram;
class TextureAtlas;

// A whole texture atlas drawn in one call with its own program, after the
// renderer has drawn the batches pending before it.
class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    // Neither the program nor the atlas is retained.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);

    // Program, built-in uniforms, texture and blend function, then the atlas's
    // quads.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getShader() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace engine
