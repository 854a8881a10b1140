#pragma once

#include "engine/math/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

class GLProgramState;

// Quads of one texture, program state and blend function. The renderer copies
// them into its batch, transforms them by the model-view on the CPU and draws
// neighbours of equal material id in one call.
class QuadCommand : public RenderCommand {
public:
    QuadCommand();
    ~QuadCommand() override;

    // The quads and the program state are not owned and must outlive the
    // frame. The material id is recomputed only when the texture, the program
    // state or the blend factors change.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, int32_t quadCount, const Mat4& mv, uint32_t flags);

    // Binds the texture, sets the blend function and applies the program and
    // its uniforms (the renderer calls it where a run of this material starts).
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    int32_t getQuadCount() const { return _quadCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // A state with uniform records draws alone (id 0); a null state shares
    // no draw either.
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    int32_t _quadCount = 0;
    Mat4 _mv;
};

} // namespace engine
