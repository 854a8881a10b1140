/*
 * Checks GLProgramState, the bundle of uniform values that nodes using one program share, against
 * a live GL context. A state is looked up by program name or by program, and both lookups give the
 * same state for the same program. Nodes retain the state they hold, and apply sends the stored
 * values through GLProgram's value cache, so an unchanged value costs no GL call. Records exist
 * only for uniforms GL reports as active. A record holds a plain value, a texture and unit, a
 * float pointer read at each apply, or a callback.
 */
#include "engine/2d/Node.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::boundTexture2D;
using engine::testing::RendererGLTest;

using GLProgramStateGL = RendererGLTest;

namespace {

// A bare Node subclass that the tests create with new and release when done.
class PlainNode : public Node {
public:
    PlainNode() = default;
};

} // namespace

TEST_F(GLProgramStateGL, NodesOfOneProgramShareOneState)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    // At first the state holds a single reference.
    EXPECT_EQ(state->getReferenceCount(), 1u);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), state);
    EXPECT_EQ(state->getGLProgram(), program);

    auto* first = new PlainNode;
    auto* second = new PlainNode;
    first->setGLProgramState(state);
    // setGLProgram reuses the shared state for this program instead of making a new one, so each
    // node adds one reference: 1 + 2 = 3.
    second->setGLProgram(program);
    EXPECT_EQ(second->getGLProgramState(), state);
    EXPECT_EQ(state->getReferenceCount(), 3u);
    // getNodeBinding reports second, the node that took the state last.
    EXPECT_EQ(state->getNodeBinding(), second);

    // The same program again changes nothing.
    second->setGLProgram(program);
    EXPECT_EQ(state->getReferenceCount(), 3u);

    // Releasing first and clearing second each drop one reference, which leaves 1.
    first->release();
    second->setGLProgramState(nullptr);
    EXPECT_EQ(state->getReferenceCount(), 1u);
    second->release();
}

TEST_F(GLProgramStateGL, ANullProgramGivesNoState)
{
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("no such program"), nullptr);
    auto* node = new PlainNode;
    node->setGLProgram(nullptr);
    EXPECT_EQ(node->getGLProgramState(), nullptr);
    node->release();
}

TEST_F(GLProgramStateGL, UniformCountIsOneRecordPerUserUniformSetOrNot)
{
    // The counts match the user uniforms that GLProgramCacheGLTest's kExpected lists: none,
    // u_color, and u_color with u_pointSize.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP")->getUniformCount(), 0u);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor")->getUniformCount(), 1u);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor")->getUniformCount(), 2u);
}

TEST_F(GLProgramStateGL, ANameTheProgramDroppedHasNoRecord)
{
    // The terrain program declares u_color but never reads it.
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("Shader3DTerrain");
    ASSERT_NE(state, nullptr);
    // GL drops u_color because it is unused, so u_color has no record, and setting it creates
    // none.
    EXPECT_EQ(state->getUniformValue("u_color"), nullptr);
    EXPECT_EQ(state->getUniformValue("u_nothing"), nullptr);
    const size_t count = state->getUniformCount();
    state->setUniformVec3("u_color", Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(state->getUniformCount(), count);
    // A uniform that the program does read still has its record.
    EXPECT_NE(state->getUniformValue("u_lightDir"), nullptr);
}

TEST_F(GLProgramStateGL, ApplySendsValuesThroughTheProgramsCacheAndLeavesAttributesAlone)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(state, nullptr);
    state->setUniformVec4("u_color", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    state->setUniformFloat("u_pointSize", 3.0f);

    glcall::resetCallCounts();
    // Two applies with unchanged values give one UseProgram call and one upload each for u_color
    // and u_pointSize, because the second apply's values are skipped by the cache. Vertex
    // attributes are never touched.
    state->apply(Mat4::IDENTITY);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform4f), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform1f), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::UseProgram), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::EnableVertexAttribArray), 0u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::DisableVertexAttribArray), 0u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::VertexAttribPointer), 0u);

    GLProgram* program = state->getGLProgram();
    GLfloat color[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_color"), color);
    EXPECT_EQ(color[1], 0.5f);
    GLfloat size = 0.0f;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_pointSize"), &size);
    EXPECT_EQ(size, 3.0f);
}

TEST_F(GLProgramStateGL, SamplerPointerAndCallbackRecordsApplyByKind)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("Shader3DTerrain");
    ASSERT_NE(state, nullptr);
    GLProgram* program = state->getGLProgram();

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Applying binds the texture to GL_TEXTURE5 and sets the sampler to 5.
    state->getUniformValue("u_alphaMap")->setTexture(texture, 5);

    float detail[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Only the pointer is stored, so detail must outlive every apply below, and changes to it are
    // seen at the next apply.
    state->getUniformValue("u_detailSize")->setFloatv(detail, 4);

    int callbacks = 0;
    // The callback runs at each applyUniforms and sets the value itself through the program.
    state->getUniformValue("u_has_alpha")->setCallback([&callbacks](GLProgram* p, Uniform* u) {
        ++callbacks;
        p->setUniformLocationWith1i(u->location, 1);
    });

    glcall::resetCallCounts();
    // Binds the program and its built-ins first, then sends the uniform records.
    state->applyGLProgram(Mat4::IDENTITY);
    state->applyUniforms();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(boundTexture2D(GL_TEXTURE5), static_cast<GLint>(texture));
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniformLocation("u_alphaMap"), &unit);
    EXPECT_EQ(unit, 5);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform1fv), 1u);
    GLfloat sent = 0.0f;
    // u_detailSize[3] reads the fourth element, which got 4.0 from detail.
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_detailSize[3]"), &sent);
    EXPECT_EQ(sent, 4.0f);

    // The pointer is read at each apply: a changed array is sent again.
    state->applyUniforms();
    // The array is unchanged, so the value cache skips the upload.
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform1fv), 1u);
    detail[3] = 8.0f;
    state->applyUniforms();
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform1fv), 2u);
    // The callback ran on each of the three applyUniforms calls; no cache skips it.
    EXPECT_EQ(callbacks, 3);

    GL::deleteTexture(texture);
}
