#pragma once

#include "engine/math/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

class GLProgramState;

// Indexed triangles of one texture, program state and blend function, copied
// into the renderer's batch and transformed by the model-view on the CPU.
class TrianglesCommand : public RenderCommand {
public:
    // Vertex and index arrays of the caller (not owned).
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int32_t vertCount = 0;
        int32_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // An index count that is not a multiple of 3 is cut down to one. The
    // material id is recomputed only when the texture, the program state or
    // the blend factors change.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Binds the texture, sets the blend function and applies the whole
    // program state.
    virtual void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    int32_t getVertexCount() const { return _triangles.vertCount; }
    int32_t getIndexCount() const { return _triangles.indexCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    virtual void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType;
    Triangles _triangles;
    Mat4 _mv;
};

} // namespace engine
