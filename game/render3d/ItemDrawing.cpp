/*
 * Draws one queued item through raw GL from the toolkit's shared item state. A caller copies the
 * geometry into drawGeometry and skins it, points the attributes, binds its texture on unit 0,
 * then asks ApplyItemProgram for a program and IssueItemDrawCalls for the draws, and ends with
 * FinishItemDraw. The textureUnit counter links the steps: each extra texture bound raises it, and
 * UnbindExtraTextureUnits clears every unit up to it.
 */
#include "game/render3d/ItemDrawing.h"

#include "game/render3d/FogShaders.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/SkinnedDrawing.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"

#include "engine/math/Mat4.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <array>
#include <cstring>

namespace {

// Uniform locations of one common program, looked up when the program is
// first used (or replaced) and kept.
struct CommonLocations {
    // The program and GL name these locations were looked up for; a different pointer or name
    // forces a new lookup.
    engine::GLProgram* program = nullptr;
    GLuint name = 0;
    GLint color = -1;
    GLint texCoordMod = -1;
    GLint useTexCoordMod = -1;
    GLint blend = -1;
    GLint detail = -1;
    GLint detailUV = -1;
    GLint fogDistance = -1;
    GLint fogColor = -1;
    GLint eye = -1;
};

// Indexed by (blend ? 1 : 0) + (detail ? 2 : 0).
const char* const kCommonKeys[4] = {kShaderCommon, kShaderCommonBlend, kShaderCommonDetail,
                                    kShaderCommonBlendDetail};

CommonLocations& commonLocations(int choice, engine::GLProgram* program)
{
    // One slot per common program, indexed like kCommonKeys, kept for the whole run.
    static std::array<CommonLocations, 4> s_locations;
    CommonLocations& l = s_locations[static_cast<size_t>(choice)];
    if (l.program != program || l.name != program->getProgram()) {
        l.program = program;
        l.name = program->getProgram();
        l.color = program->getUniformLocation("u_color");
        l.texCoordMod = program->getUniformLocation("u_texCoordMod");
        l.useTexCoordMod = program->getUniformLocation("u_useTexCoordMod");
        l.blend = program->getUniformLocation("u_Blend");
        l.detail = program->getUniformLocation("u_Detail");
        l.detailUV = program->getUniformLocation("u_DetailUV");
        l.fogDistance = program->getUniformLocation("u_fog_distance_squared");
        l.fogColor = program->getUniformLocation("u_fog_color");
        l.eye = program->getUniformLocation("u_eye_mv");
    }
    return l;
}

void pointAttribute(GLuint attribute, GLint size, GLuint buffer, const float* client)
{
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, buffer);
    // With buffer 0 the pointer is the client array's address; with a buffer bound it is offset 0
    // into that buffer.
    engine::glcall::vertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, buffer ? nullptr : client);
}

GLuint bindNextUnit(int32_t handle)
{
    ToolkitState& s = Toolkit();
    // Raised before use, so with the counter at 0 the first extra texture goes to unit 1, leaving
    // unit 0 to the item's own texture; blend and detail together take units 1 and 2.
    ++s.textureUnit;
    const GLuint unit = static_cast<GLuint>(s.textureUnit);
    BindTextureUnit(unit, TextureFromHandle(handle));
    return unit;
}

void sendFog(engine::GLProgram* program, const DrawItem& item, GLint distance, GLint colour, GLint eye)
{
    const FrameParams& frame = Toolkit().frame;
    const bool fogged = item.fog && frame.FogOn();
    if (fogged) {
        // Start and end are sent squared: fog from 10 to 50 sends (100, 2500); unfogged items get
        // (-1, -1).
        program->setUniformLocationWith2f(distance, frame.fogStart * frame.fogStart, frame.fogEnd * frame.fogEnd);
        program->setUniformLocationWith3fv(colour, frame.fogColor, 1);
    } else {
        program->setUniformLocationWith2f(distance, -1.0f, -1.0f);
    }
    program->setUniformLocationWith3fv(eye, frame.eye, 1);
}

} // namespace

bool ItemGeometryDrawable(const DrawGeometry& geometry)
{
    const bool vertices = geometry.positions || geometry.positionBuffer;
    const bool texCoords = geometry.texCoords || geometry.texCoordBuffer;
    const bool indices = geometry.triangleIndices || geometry.triangleBuffer || geometry.stripIndices
        || geometry.stripBuffer;
    return vertices && texCoords && indices;
}

void PointPositionAttribute()
{
    const DrawGeometry& g = Toolkit().drawGeometry;
    pointAttribute(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, g.positionBuffer, g.positions);
}

void PointTexCoordAttribute()
{
    const DrawGeometry& g = Toolkit().drawGeometry;
    pointAttribute(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, g.texCoordBuffer, g.texCoords);
}

engine::GLProgram* ApplyItemProgram(const DrawItem& item)
{
    ToolkitState& s = Toolkit();
    // A current material program gets only the fog uniforms, its locations looked up on every
    // call; colour, texture matrix and extra units are left to its caller.
    if (engine::GLProgram* own = s.program) {
        sendFog(own, item, own->getUniformLocation("u_fog_distance_squared"), own->getUniformLocation("u_fog_color"),
                own->getUniformLocation("u_eye_mv"));
        return own;
    }

    const bool blend = TextureFromHandle(item.blendTexture) != nullptr;
    const bool detail = TextureFromHandle(item.detailTexture) != nullptr;
    // Blend is worth 1 and detail 2: both give 3, the blend-and-detail program.
    const int choice = (blend ? 1 : 0) + (detail ? 2 : 0);
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(kCommonKeys[choice]);
    if (!program)
        return nullptr;
    const CommonLocations& l = commonLocations(choice, program);
    engine::GL::useProgram(program->getProgram());
    engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION | engine::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);

    program->setUniformLocationWith4fv(l.color, s.stageColor, 1);
    // The matrix is sent only when it differs from the identity; otherwise only the flag is set,
    // to 0.
    if (s.textureMatrix != kIdentityMatrix) {
        program->setUniformLocationWithMatrix4fv(l.texCoordMod, s.textureMatrix.data(), 1);
        program->setUniformLocationWith1i(l.useTexCoordMod, 1);
    } else {
        program->setUniformLocationWith1i(l.useTexCoordMod, 0);
    }
    if (blend)
        program->setUniformLocationWith1i(l.blend, static_cast<GLint>(bindNextUnit(item.blendTexture)));
    if (detail) {
        program->setUniformLocationWith1i(l.detail, static_cast<GLint>(bindNextUnit(item.detailTexture)));
        program->setUniformLocationWith1f(l.detailUV, static_cast<float>(item.detailUVSet));
    }
    sendFog(program, item, l.fogDistance, l.fogColor, l.eye);
    return program;
}

void IssueItemDrawCalls(engine::GLProgram* program, GLuint* boundIndices)
{
    const ToolkitState& s = Toolkit();
    const DrawGeometry& g = s.drawGeometry;
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
    GLuint buffer = 0;
    const void* indices = nullptr;
    // Index buffers come before client arrays, and strips before triangles within each kind: a
    // strip buffer first, then a triangle buffer, client strip indices, client triangle indices.
    if (g.stripBuffer) {
        mode = GL_TRIANGLE_STRIP;
        count = g.stripCount;
        buffer = g.stripBuffer;
    } else if (g.triangleBuffer) {
        count = g.indexCount;
        buffer = g.triangleBuffer;
    } else if (g.stripIndices) {
        mode = GL_TRIANGLE_STRIP;
        count = g.stripCount;
        indices = g.stripIndices;
    } else {
        count = g.indexCount;
        indices = g.triangleIndices;
    }
    // Nothing to draw: returns before any binding, so boundIndices is not changed.
    if (count <= 0 || (!buffer && !indices))
        return;

    // Binding 0 for client indices matters too, so the index pointer is read as an address rather
    // than an offset; with boundIndices at 7 and buffer 7 the bind is skipped.
    if (!boundIndices || *boundIndices != buffer)
        engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    if (boundIndices)
        *boundIndices = buffer;
    engine::Renderer* renderer = GetRendererCached();
    engine::Mat4 modelView;
    const auto drawOnce = [&](const float* transform) {
        // Each transform is 16 floats copied whole into the model-view.
        std::memcpy(modelView.m, transform, sizeof(modelView.m));
        program->setUniformsForBuiltins(modelView);
        engine::glcall::drawElements(mode, count, GL_UNSIGNED_SHORT, indices);
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    };
    if (s.transforms) {
        for (const Matrix4x4& transform : *s.transforms)
            drawOnce(transform.data());
    } else {
        drawOnce(kIdentityMatrix.data());
    }
    if (!boundIndices)
        engine::glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void UnbindExtraTextureUnits()
{
    ToolkitState& s = Toolkit();
    // Unit 0 keeps its texture; units 1 up to the counter are cleared and the counter reset, so
    // the next draw starts again at unit 1.
    for (int32_t unit = 1; unit <= s.textureUnit; ++unit)
        BindTextureUnit(static_cast<GLuint>(unit), nullptr);
    s.textureUnit = 0;
}

void FinishItemDraw()
{
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    UnbindExtraTextureUnits();
}

void DrawItemPlain(const DrawItem& item)
{
    ToolkitState& s = Toolkit();
    engine::Texture2D* texture = TextureFromHandle(item.material);
    if (!texture || !ItemGeometryDrawable(s.geometry))
        return;
    // The GL copy is what gets skinned, so s.geometry keeps the item's unskinned arrays.
    s.drawGeometry = s.geometry;
    SkinItemGeometry(s.drawGeometry);
    PointTexCoordAttribute();
    s.stageColor[0] = s.stageColor[1] = s.stageColor[2] = s.stageColor[3] = 1.0f;
    s.textureMatrix = kIdentityMatrix;
    // White colour, identity texture matrix, no material program and a zero counter make
    // ApplyItemProgram take the common path with nothing carried over from the last item.
    s.program = nullptr;
    s.textureUnit = 0;
    PointPositionAttribute();
    BindTextureUnit(0, texture);
    if (engine::GLProgram* program = ApplyItemProgram(item)) {
        if (engine::RenderState::StateBlock* block = RenderStatePlain())
            block->bind();
        IssueItemDrawCalls(program);
    }
    // Runs whether a program was found or not.
    FinishItemDraw();
}
