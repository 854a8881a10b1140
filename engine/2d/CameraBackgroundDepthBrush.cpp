/*
 * Clears a camera's depth by drawing one quad at a fixed clip-space depth. create stores the depth
 * and builds the quad through init. The shared clear program is fetched lazily by
 * acquireProgramState, at init when a GL view exists or else at the first drawBackground.
 * drawBackground saves the depth state it changes, draws, and then puts it back.
 */
#include "engine/2d/CameraBackgroundDepthBrush.h"

#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

namespace engine {

namespace {

constexpr GLsizei kVertexStride = sizeof(V3F_C4B_T2F);
// Two triangles over the four corners, sharing vertices 1 and 2.
const GLushort kQuadIndices[] = {0, 1, 2, 3, 2, 1};
// Every stencil bit writable again after the pass.
constexpr GLuint kStencilWriteMask = 0xFFFFF;

} // namespace

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    auto* brush = new CameraBackgroundDepthBrush;
    brush->_depth = depth;
    brush->init();
    brush->autorelease();
    return brush;
}

CameraBackgroundBrush::BrushType CameraBackgroundDepthBrush::getBrushType() const
{
    return BrushType::DEPTH;
}

bool CameraBackgroundDepthBrush::acquireProgramState()
{
    // Cached after the first success; a failed lookup leaves it null, so the next draw tries
    // again.
    if (_glProgramState)
        return true;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    if (!program)
        return false;
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    if (!_glProgramState)
        return false;
    // The brush holds its own reference, which the base destructor releases.
    _glProgramState->retain();
    return true;
}

bool CameraBackgroundDepthBrush::init()
{
    Director* director = Director::getInstanceIfExists();
    if (director && director->getOpenGLView())
        acquireProgramState();

    const Color4B black(0, 0, 0, 1);
    // The corners sit at clip-space ±1 and the state is applied with the identity matrix, so the
    // quad fills the viewport whatever the camera.
    _quad.tl = {Vec3(-1.0f, 1.0f, 0.0f), black, Tex2F(0.0f, 1.0f)};
    _quad.bl = {Vec3(-1.0f, -1.0f, 0.0f), black, Tex2F(0.0f, 0.0f)};
    _quad.tr = {Vec3(1.0f, 1.0f, 0.0f), black, Tex2F(1.0f, 1.0f)};
    _quad.br = {Vec3(1.0f, -1.0f, 0.0f), black, Tex2F(1.0f, 0.0f)};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera*)
{
    if (!acquireProgramState())
        return;

    // Colour writes stay off unless _clearColor is set, and stencil writes are always off, so only
    // depth is touched.
    const GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glcall::colorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    glcall::stencilMask(0);

    const GLboolean oldDepthTest = glcall::isEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunc = GL_LESS;
    glcall::getIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthWrite = GL_TRUE;
    glcall::getBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);

    // The write mask must be on for the quad to write depth. GL_ALWAYS makes every pixel take
    // _depth whatever is stored there.
    glcall::depthMask(GL_TRUE);
    glcall::enable(GL_DEPTH_TEST);
    glcall::depthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // Client-side arrays: no buffer may be bound.
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                                &_quad.tl.vertices);
    glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                                &_quad.tl.colors);
    glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                                &_quad.tl.texCoords);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glcall::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);

    // The depth test, depth function and depth write mask go back to their saved values. The
    // stencil and colour masks are set to all-writable rather than restored.
    if (!oldDepthTest)
        glcall::disable(GL_DEPTH_TEST);
    glcall::depthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthWrite)
        glcall::depthMask(GL_FALSE);
    glcall::stencilMask(kStencilWriteMask);
    glcall::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace engine
