/*
 * Draws lines and rectangle outlines in one colour through the uniform-colour program. The program
 * is fetched from the program cache on first use and retained until free. Each line binds the
 * program, loads the model-view matrix and the current colour, points the position attribute at
 * client memory and issues its own draw.
 */
#include "engine/renderer/DrawPrimitives.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Types.h"

namespace engine::DrawPrimitives {

namespace {

GLProgram* s_shader = nullptr;
GLint s_colorLocation = -1;
bool s_initialized = false;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);

bool lazyInit()
{
    // After a success this returns at once. s_initialized stays false on failure, so each call
    // asks the cache again, but the warning is logged only once.
    if (s_initialized)
        return s_shader != nullptr;
    s_shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!s_shader) {
        static bool warned = false;
        if (warned)
            return false;
        warned = true;
        log("DrawPrimitives: no \"%s\" program; nothing is drawn", GLProgram::SHADER_NAME_POSITION_U_COLOR);
        return false;
    }
    // Balanced by safeRelease in free.
    s_shader->retain();
    s_colorLocation = glcall::getUniformLocation(s_shader->getProgram(), "u_color");
    s_initialized = true;
    return true;
}

} // namespace

void setDrawColor4F(float r, float g, float b, float a)
{
    s_color = Color4F(r, g, b, a);
}

void drawLine(const Vec2& origin, const Vec2& destination)
{
    if (!lazyInit())
        return;

    Director* director = Director::getInstance();
    GL::useProgram(s_shader->getProgram());
    s_shader->setUniformsForBuiltins(director->getMatrix(Director::MatrixStackType::MODELVIEW));
    // The colour is read at draw time, so setDrawColor4F changes only the lines drawn after it.
    s_shader->setUniformLocationWith4fv(s_colorLocation, &s_color.r, 1);

    const GLfloat vertices[4] = {origin.x, origin.y, destination.x, destination.y};
    // The points come from client memory.
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glcall::drawArrays(GL_LINES, 0, 2);

    Renderer* renderer = director->getRenderer();
    // The direct GL draw is added to the renderer's counts by hand: one batch, two vertices.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(2);
}

void drawRect(const Vec2& origin, const Vec2& destination)
{
    // Four separate lines, each its own draw call and counted batch.
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void free()
{
    safeRelease(s_shader);
    // With the flag cleared, the next draw fetches and retains the program again.
    s_colorLocation = -1;
    s_initialized = false;
}

} // namespace engine::DrawPrimitives
