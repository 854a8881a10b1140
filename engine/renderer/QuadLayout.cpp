/*
 * Builds the index pattern and vertex attribute layout that batched quads share. Indices are
 * written once for a buffer's capacity, and the attribute pointers are set while the quad array
 * buffer is bound. The attributes are offsets into that buffer, not client memory.
 */
#include "engine/renderer/QuadLayout.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Types.h"

#include <cstddef>

namespace engine {

void fillQuadIndices(GLushort* indices, int32_t quadCount)
{
    for (int32_t q = 0; q < quadCount; ++q) {
        GLushort* six = indices + static_cast<size_t>(q) * 6;
        // Quad q uses vertices 4q to 4q + 3: for q = 2 the six indices are 8, 9, 10, 11, 10, 9.
        const auto first = static_cast<GLushort>(q * 4);
        six[0] = first;
        six[1] = static_cast<GLushort>(first + 1);
        six[2] = static_cast<GLushort>(first + 2);
        six[3] = static_cast<GLushort>(first + 3);
        six[4] = static_cast<GLushort>(first + 2);
        six[5] = static_cast<GLushort>(first + 1);
    }
}

void setQuadVertexAttribPointers()
{
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // Attribute slots 0, 1 and 2 take position, colour and texture coordinates, all with the
    // stride of one interleaved vertex.
    glcall::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                                reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE normalises the colour bytes to 0-1.
    glcall::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glcall::vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                                reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace engine
