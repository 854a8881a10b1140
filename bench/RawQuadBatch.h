#pragma once

#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <vector>

namespace engine {
class GLProgram;
class Mat4;
} // namespace engine

// Appends count quads with their positions moved by toWorld, as the screen
// shows them.
void appendPlacedQuads(const engine::Mat4& toWorld, const engine::V3F_C4B_T2F_Quad* quads, int count,
                       std::vector<engine::V3F_C4B_T2F_Quad>* placed);

// The hand-written GL baselines the engine's frames are measured against:
// the frame's quads, already placed, drawn either from one vertex buffer
// uploaded per frame with an index buffer of two triangles per quad made
// once, or straight from client memory (vertices and indices) with one call.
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
    // Switches to another program and blend function between draws of the
    // quads begin uploaded.
    void use(engine::GLProgram* program, const engine::BlendFunc& blend);
    void end();

    // All the quads (at most the count given to init) in one glDrawElements
    // from client memory, no buffer object bound; the caller binds the texture.
    void drawClientSide(engine::GLProgram* program, const engine::BlendFunc& blend,
                        const std::vector<engine::V3F_C4B_T2F_Quad>& quads);

private:
    GLuint _buffers[2] = {};
    std::vector<GLushort> _indices;
};
