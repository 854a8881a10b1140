#pragma once

#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <vector>

namespace engine {
class GLProgram;
}

// The hand-written GL baseline the engine's frames are measured against:
// the frame's quads, already placed, in one vertex buffer, an index buffer
// of two triangles per quad made once, and plain GL calls to draw them.
class RawQuadBatch {
public:
    // Makes the two buffers and the indices of quadCount quads; a context
    // must be current.
    void init(int quadCount);
    void release();

    // Uses the program with identity built-ins and the blend function,
    // uploads the quads and sets their vertex layout; the index buffer stays
    // bound for draw.
    void begin(engine::GLProgram* program, const engine::BlendFunc& blend,
               const std::vector<engine::V3F_C4B_T2F_Quad>& quads);
    // One glDrawElements over quadCount quads from firstQuad on, with the
    // texture bound by the caller.
    void draw(int firstQuad, int quadCount);
    void end();

private:
    GLuint _buffers[2] = {};
};
