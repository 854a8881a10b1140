/*
 * Checks GLProgram behaviour that needs no GL context: the shader preamble text, attribute names
 * by index, the per-location value cache, and a program that was never built. The programs are
 * made with std::make_unique, and only the cache and the query methods are called on them.
 */
#include "engine/renderer/GLProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace engine;

TEST(GLProgram, PreambleDeclaresTheBuiltInUniformsOnly)
{
    const std::string preamble = GLProgram::getShaderPreamble();
    // The exact size pins the whole text, and the finds below check its start, a declaration in
    // the middle and its ending marker.
    EXPECT_EQ(preamble.size(), 362u);
    EXPECT_EQ(preamble.rfind("uniform mat4 ENG_PMatrix;\n", 0), 0u);
    EXPECT_NE(preamble.find("uniform mat3 ENG_NormalMatrix;\n"), std::string::npos);
    EXPECT_NE(preamble.find("uniform sampler2D ENG_Texture3;\n//ENG INCLUDES END\n\n"), std::string::npos);
    EXPECT_EQ(preamble.find("ENG_AmbientColor"), std::string::npos);
    // Neither a #version line nor a precision line is part of the preamble.
    EXPECT_EQ(preamble.find("#version"), std::string::npos);
    EXPECT_EQ(preamble.find("precision"), std::string::npos);
}

TEST(GLProgram, AttributeNamesByIndex)
{
    const char* expected[] = {"a_position",  "a_color",  "a_texCoord",    "a_texCoord1",  "a_texCoord2",
                              "a_texCoord3", "a_normal", "a_blendWeight", "a_blendIndex"};
    for (int i = 0; i < GLProgram::VERTEX_ATTRIB_MAX; ++i)
        EXPECT_STREQ(GLProgram::getAttributeName(i), expected[i]) << i;
    // An index outside 0 to VERTEX_ATTRIB_MAX - 1 gives null.
    EXPECT_EQ(GLProgram::getAttributeName(-1), nullptr);
    EXPECT_EQ(GLProgram::getAttributeName(GLProgram::VERTEX_ATTRIB_MAX), nullptr);
}

TEST(GLProgram, ValueCacheReportsOnlyChangedBytes)
{
    auto program = std::make_unique<GLProgram>();
    const float vec4[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float vec8[8] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    const float other[4] = {1.0f, 2.0f, 3.0f, 5.0f};

    // Location -1 never counts as a change. At any other location, a first value or different
    // bytes return true and are stored, while the same bytes again return false.
    EXPECT_FALSE(program->updateUniformLocation(-1, vec4, sizeof(vec4)));
    EXPECT_TRUE(program->updateUniformLocation(3, vec4, sizeof(vec4)));
    EXPECT_FALSE(program->updateUniformLocation(3, vec4, sizeof(vec4)));
    EXPECT_TRUE(program->updateUniformLocation(3, other, sizeof(other)));
    EXPECT_FALSE(program->updateUniformLocation(3, other, sizeof(other)));

    // Growing the stored value sends it; a shorter prefix of what is stored does not.
    EXPECT_TRUE(program->updateUniformLocation(5, vec4, sizeof(vec4)));
    // Eight floats at a location that held four: the stored value grows and the call returns true.
    // Afterwards the first four of those floats compare equal, so the four-float call returns
    // false.
    EXPECT_TRUE(program->updateUniformLocation(5, vec8, sizeof(vec8)));
    EXPECT_FALSE(program->updateUniformLocation(5, vec8, sizeof(vec8)));
    EXPECT_FALSE(program->updateUniformLocation(5, vec4, sizeof(vec4)));
}

TEST(GLProgram, UnbuiltProgramHasNoBuiltInsAndDescribesItself)
{
    auto program = std::make_unique<GLProgram>();
    // Before the program is initialised and linked, every built-in location is -1.
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i)
        EXPECT_EQ(program->getBuiltInUniformLocation(i), -1) << i;
    EXPECT_FALSE(program->usesMVP());
    const std::string description = program->getDescription();
    EXPECT_EQ(description.rfind("<GLProgram = ", 0), 0u);
    // All three GL names are 0 for a program that was never built.
    EXPECT_NE(description.find(" | Program = 0, VertexShader = 0, FragmentShader = 0>"), std::string::npos);
}
