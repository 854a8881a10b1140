/*
 * Builds the hand-written GL baselines for the renderer bench. appendPlacedQuads copies quads into
 * a caller-owned vector with their corners moved by a matrix. init makes a vertex buffer and a
 * static index buffer for quadCount quads. begin uploads one frame's quads and leaves the index
 * buffer bound, draw then issues indexed draws over quad ranges, and end unbinds both buffers.
 * drawClientSide binds no buffer object and draws straight from the quads and the `_indices` copy
 * kept in memory.
 */
#include "bench/RawQuadBatch.h"

#include "engine/math/Mat4.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace engine;

namespace {

void useProgram(GLProgram* program, const BlendFunc& blend)
{
    GL::useProgram(program->getProgram());
    // The model-view built-ins get the identity because appendPlacedQuads has already moved every
    // vertex into place.
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    GL::blendFunc(blend.src, blend.dst);
}

} // namespace

void appendPlacedQuads(const Mat4& toWorld, const V3F_C4B_T2F_Quad* quads, int count,
                       std::vector<V3F_C4B_T2F_Quad>* placed)
{
    for (int i = 0; i < count; ++i) {
        // The quad is copied so the caller's source quads stay untransformed.
        V3F_C4B_T2F_Quad quad = quads[i];
        for (V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
            toWorld.transformPoint(&vertex->vertices);
        placed->push_back(quad);
    }
}

void RawQuadBatch::init(int quadCount)
{
    // Six indices per quad, two triangles; 10,000 quads need 60,000 indices. The CPU copy is kept
    // because drawClientSide draws from it.
    _indices.assign(static_cast<size_t>(quadCount) * 6, 0);
    fillQuadIndices(_indices.data(), quadCount);
    glcall::genBuffers(2, _buffers);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
    glcall::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(GLushort)),
                       _indices.data(), GL_STATIC_DRAW);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RawQuadBatch::release()
{
    // Deletes only if buffers were made; zeroing afterwards makes a repeated release a no-op.
    if (_buffers[0] || _buffers[1])
        glcall::deleteBuffers(2, _buffers);
    _buffers[0] = 0;
    _buffers[1] = 0;
}

void RawQuadBatch::begin(GLProgram* program, const BlendFunc& blend, const std::vector<V3F_C4B_T2F_Quad>& quads)
{
    useProgram(program, blend);
    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
    // Reuploaded on every begin, sized in bytes as quad count times one quad.
    glcall::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(V3F_C4B_T2F_Quad)),
                       quads.data(), GL_DYNAMIC_DRAW);
    setQuadVertexAttribPointers();
    // Left bound so that the offsets draw passes are read from this index buffer.
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
}

void RawQuadBatch::draw(int firstQuad, int quadCount)
{
    // The last argument is a byte offset into the bound index buffer: firstQuad 3 starts at 3 * 6
    // * 2 = 36 bytes.
    glcall::drawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_SHORT,
                         reinterpret_cast<const void*>(static_cast<uintptr_t>(firstQuad) * 6 * sizeof(GLushort)));
}

void RawQuadBatch::use(GLProgram* program, const BlendFunc& blend)
{
    useProgram(program, blend);
}

void RawQuadBatch::end()
{
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RawQuadBatch::drawClientSide(GLProgram* program, const BlendFunc& blend,
                                  const std::vector<V3F_C4B_T2F_Quad>& quads)
{
    if (quads.empty())
        return;
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    const V3F_C4B_T2F* vertices = &quads.front().tl;
    // Capped at the indices init made, so quads beyond that count are not drawn rather than read
    // past the array.
    const size_t indexCount = std::min(quads.size() * 6, _indices.size());
    useProgram(program, blend);
    // With no buffers bound, the attribute pointers and the index pointer below are client
    // addresses, not buffer offsets.
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // The stride is one vertex, so the four vertices of each quad, and the quads after them, are
    // read back to back from the vector.
    glcall::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, &vertices->vertices);
    glcall::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, &vertices->colors);
    glcall::vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, &vertices->texCoords);
    glcall::drawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, _indices.data());
}
