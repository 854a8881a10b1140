#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace engine {

// How batched V3F_C4B_T2F quads reach GL, shared by the renderer's batch and
// the texture atlas.

// Six indices a quad, the triangles (0, 1, 2) and (3, 2, 1) of its four
// vertices, for quadCount quads from vertex 0 on.
void fillQuadIndices(GLushort* indices, int32_t quadCount);

// Enables the position, colour and texture-coordinate arrays and points them
// at interleaved V3F_C4B_T2F vertices in the bound array buffer, from its
// start.
void setQuadVertexAttribPointers();

} // namespace engine
