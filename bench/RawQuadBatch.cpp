#include "bench/RawQuadBatch.h"

#include "engine/math/Mat4.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"

#include <cstdint>

using namespace engine;

void RawQuadBatch::init(int quadCount)
{
    std::vector<GLushort> indices;
    for (int q = 0; q < quadCount; ++q) {
        const auto v = static_cast<GLushort>(q * 4);
        for (GLushort index : {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 3), GLushort(v + 2),
                               GLushort(v + 1)})
            indices.push_back(index);
    }
    glcall::genBuffers(2, _buffers);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
    glcall::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                       indices.data(), GL_STATIC_DRAW);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RawQuadBatch::release()
{
    if (_buffers[0] || _buffers[1])
        glcall::deleteBuffers(2, _buffers);
    _buffers[0] = 0;
    _buffers[1] = 0;
}

void RawQuadBatch::begin(GLProgram* program, const BlendFunc& blend, const std::vector<V3F_C4B_T2F_Quad>& quads)
{
    GL::useProgram(program->getProgram());
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    GL::blendFunc(blend.src, blend.dst);

    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
    glcall::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(V3F_C4B_T2F_Quad)),
                       quads.data(), GL_DYNAMIC_DRAW);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glcall::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F), nullptr);
    glcall::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                                reinterpret_cast<const void*>(12));
    glcall::vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F), reinterpret_cast<const void*>(16));
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
}

void RawQuadBatch::draw(int firstQuad, int quadCount)
{
    glcall::drawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_SHORT,
                         reinterpret_cast<const void*>(static_cast<uintptr_t>(firstQuad) * 6 * sizeof(GLushort)));
}

void RawQuadBatch::end()
{
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
