/*
 * Builds small GLProgram objects from inline GLSL against a live GL context. It checks linking,
 * attribute locations, uniform records, logging on failure and how built-in uniforms are sent.
 * kVertex uses ENG_MVPMatrix without declaring it, and kFragment adds the one user uniform u_tint.
 * The GL call counters are reset just before each measured step and show that a repeated identical
 * value is not sent to GL again. The fixture's logLines returns the engine's log, which
 * anyLineContains searches for failure messages.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using engine::testing::RendererGLTest;

using GLProgramGL = RendererGLTest;

namespace {

const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kFragment = R"(
varying vec4 v_color;
uniform vec4 u_tint;
void main()
{
    gl_FragColor = v_color * u_tint;
}
)";

// Reads GL_LINK_STATUS straight from GL rather than from the engine's own state.
bool programLinked(GLuint program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// Substring search over the log lines: it returns true at the first match and false for an empty
// list.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST_F(GLProgramGL, LinksWithFixedAttributeLocationsAndRecordsUserUniforms)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(programLinked(program->getProgram()));

    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    // a_position and a_color get fixed locations 0 and 1, the same order as the attribute names
    // checked in GLProgramTest.
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    ASSERT_NE(program->getVertexAttrib("a_color"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(program->getAttribLocation("a_color"), 1);

    ASSERT_NE(program->getUniform("u_tint"), nullptr);
    EXPECT_EQ(program->getUniform("u_tint")->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_EQ(program->getUserUniforms().size(), 1u);
    // Built-in uniforms are not user records, so u_tint is the only entry and ENG_MVPMatrix has no
    // record.
    EXPECT_EQ(program->getUniform("ENG_MVPMatrix"), nullptr);

    EXPECT_TRUE(program->usesMVP());
    EXPECT_FALSE(program->usesP());
    EXPECT_FALSE(program->usesMV());
    EXPECT_FALSE(program->usesTime());
    // The location of a built-in that the shader does not use reads -1.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    EXPECT_NE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
}

TEST_F(GLProgramGL, AFragmentSyntaxErrorGivesNullAndLogsTheCompilersMessage)
{
    // The missing semicolon makes the fragment stage fail to compile, so creation returns null.
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, "void main() { gl_FragColor = vec4(1.0) }");
    EXPECT_EQ(program, nullptr);

    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(anyLineContains(lines, "fragment shader does not compile"));
    // The driver's own words follow; Mesa names the line and the problem.
    EXPECT_TRUE(anyLineContains(lines, "error")) << lines.back();
}

TEST_F(GLProgramGL, ALinkFailureGivesNullAndLogsTheLinkersMessage)
{
    // The fragment stage reads a varying that the vertex stage never writes.
    const char* fragment = R"(
varying vec4 v_missing;
void main()
{
    gl_FragColor = v_missing;
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
    EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(anyLineContains(logLines(), "does not link"));
}

TEST_F(GLProgramGL, AProgramUsingOnlyTheMvpMatrixSendsOneMatrix)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->use();
    glcall::resetCallCounts();
    // A translation of (1, 2, 3); the read-back below expects x = 1 at element 12 and z = 3 at
    // element 14 of GL's column-major matrix.
    Mat4 modelView;
    modelView.translate(1.0f, 2.0f, 3.0f);
    program->setUniformsForBuiltins(modelView);
    // Only the MVP matrix is used, so there is one 4x4 upload and no 3x3 matrix or vec4 upload.
    EXPECT_EQ(glcall::callCount(glcall::Fn::UniformMatrix4fv), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::UniformMatrix3fv), 0u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform4f), 0u);

    // The same transform again changes nothing.
    program->setUniformsForBuiltins(modelView);
    // Still one call: the value cache compared the bytes and skipped the upload.
    EXPECT_EQ(glcall::callCount(glcall::Fn::UniformMatrix4fv), 1u);

    GLfloat sent[16] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), sent);
    EXPECT_EQ(sent[12], 1.0f);
    EXPECT_EQ(sent[14], 3.0f);
}

TEST_F(GLProgramGL, SettingTheSameVec4TwiceSendsItOnce)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint location = program->getUniformLocation("u_tint");
    glcall::resetCallCounts();
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform4f), 1u);
    // Location -1 is ignored and sends nothing.
    program->setUniformLocationWith4f(-1, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Uniform4f), 1u);

    GLfloat sent[4] = {};
    glGetUniformfv(program->getProgram(), location, sent);
    EXPECT_EQ(sent[2], 0.75f);
}

TEST_F(GLProgramGL, UniformArraysAreRecordedUnderTheirBareName)
{
    const char* fragment = R"(
uniform vec3 u_lights[3];
void main()
{
    gl_FragColor = vec4(u_lights[0] + u_lights[1] + u_lights[2], 1.0);
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getUniform("u_lights"), nullptr);
    // The array is recorded once, under u_lights with size 3; the element form u_lights[0] has no
    // record of its own.
    EXPECT_EQ(program->getUniform("u_lights")->size, 3);
    EXPECT_EQ(program->getUniform("u_lights[0]"), nullptr);
    EXPECT_NE(program->getUniform("u_lights")->location, -1);
}

TEST_F(GLProgramGL, TimeUniformsFollowTheFrameCount)
{
    const char* vertex = R"(
attribute vec4 a_position;
varying vec4 v_time;
void main()
{
    gl_Position = a_position;
    v_time = ENG_Time + ENG_SinTime + ENG_CosTime;
}
)";
    const char* fragment = R"(
varying vec4 v_time;
void main()
{
    gl_FragColor = v_time;
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->usesTime());
    EXPECT_FALSE(program->usesMVP());

    // At 1/60 s per frame, 120 frames give t = 2 s. The checks below expect ENG_Time to be (t/10,
    // t, 2t, 4t) = (0.2, 2, 4, 8) and the last element of ENG_SinTime to be sin(t).
    ASSERT_EQ(_director->getAnimationInterval(), 1.0f / 60.0f);
    for (int frame = 0; frame < 120; ++frame)
        _director->drawScene();
    ASSERT_EQ(_director->getTotalFrames(), 120u);

    program->use();
    // The built-in values are sent here, after use() has made the program current, and are then
    // read back from GL.
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    GLfloat time[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), time);
    EXPECT_FLOAT_EQ(time[0], 0.2f);
    EXPECT_FLOAT_EQ(time[1], 2.0f);
    EXPECT_FLOAT_EQ(time[2], 4.0f);
    EXPECT_FLOAT_EQ(time[3], 8.0f);
    GLfloat sine[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltInUniformLocation(GLProgram::UNIFORM_SIN_TIME), sine);
    EXPECT_FLOAT_EQ(sine[0], 0.25f);
    EXPECT_NEAR(sine[3], std::sin(2.0f), 1e-6f);
}

TEST_F(GLProgramGL, CompileTimeDefinesBecomeDefineLines)
{
    const char* fragment = R"(
void main()
{
#if defined(RED) && (GREEN == 1)
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    this does not compile
#endif
}
)";
    // The third argument lists defines separated by ';', and "GREEN 1" gives GREEN the value 1.
    // Without both defines, the #else branch's invalid text would fail to compile.
    auto* program = new GLProgram;
    EXPECT_TRUE(program->initWithByteArrays(kVertex, fragment, "RED;GREEN 1"));
    EXPECT_TRUE(program->link());
    // The program was made with new, so it is released rather than deleted.
    program->release();
}
