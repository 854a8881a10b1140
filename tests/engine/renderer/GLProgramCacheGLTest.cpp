/*
 * Checks the built-in shader programs held by GLProgramCache against a live GL context, using the
 * RendererGLTest fixture. flagsOf folds the program's six uses* queries into one Flag mask, so a
 * single comparison covers them all. kExpected gives, for each cache key, the flags, the active
 * attribute names and the user uniform names that the linked program must report. kFixedLocations
 * holds the locations that certain attributes must always get. The later tests cover unknown keys,
 * reference counts when a key is re-added or replaced, the light macro text, and reloading the
 * lighting programs in place.
 */
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace engine;
using engine::testing::RendererGLTest;

using GLProgramCacheGL = RendererGLTest;

namespace {

// These are bit values, so flagsOf can OR them together; for example, P | MV | NORMAL is 1 + 2 + 8
// = 11.
enum Flag : unsigned { P = 1, MV = 2, MVP = 4, NORMAL = 8, TIME = 16, RANDOM = 32 };

unsigned flagsOf(const GLProgram* program)
{
    return (program->usesP() ? P : 0u) | (program->usesMV() ? MV : 0u) | (program->usesMVP() ? MVP : 0u)
        | (program->usesNormal() ? NORMAL : 0u) | (program->usesTime() ? TIME : 0u)
        | (program->usesRandom() ? RANDOM : 0u);
}

// Asks GL directly for GL_LINK_STATUS, so the result does not depend on the engine's own record of
// the link.
bool linked(GLuint program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// One row of kExpected: key is the cache name, and flags is compared with flagsOf.
struct Expected {
    const char* key;
    unsigned flags;
    // Active attributes; the engine's own names sit at their fixed locations.
    std::set<std::string> attributes;
    std::set<std::string> uniforms;
};

// The uniform set read by the three lighting rows of kExpected; u_color is in it because those
// programs read it too.
const std::set<std::string> kLightUniforms = {
    "u_PointLightSourcePosition",     "u_SpotLightSourcePosition",       "u_DirLightSourceColor",
    "u_DirLightSourceDirection",      "u_PointLightSourceColor",         "u_PointLightSourceRangeInverse",
    "u_SpotLightSourceColor",         "u_SpotLightSourceDirection",      "u_SpotLightSourceInnerAngleCos",
    "u_SpotLightSourceOuterAngleCos", "u_SpotLightSourceRangeInverse",   "u_AmbientLightSourceColor",
    "u_color",
};

// base is taken by value, so the shared set is copied and stays unchanged; it is used to add
// u_matrixPalette for the skinned lighting row.
std::set<std::string> with(std::set<std::string> base, std::initializer_list<std::string> more)
{
    base.insert(more);
    return base;
}

// What each built-in program really reads once GL has dropped what its
// fragment stage never uses.
const Expected kExpected[] = {
    {"ShaderPositionTextureColor", MVP, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPositionTextureColor_noMVP", P, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPositionTextureColorAlphaTest", MVP, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPositionTextureColorAlphaTest_NoMV", P, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPositionColor", MVP, {"a_position", "a_color"}, {}},
    {"ShaderPositionColorTexAsPointsize", MVP, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPositionColor_noMVP", P, {"a_position", "a_color"}, {}},
    {"ShaderPositionTexture", MVP, {"a_position", "a_texCoord"}, {}},
    {"ShaderPositionTexture_uColor", MVP, {"a_position", "a_texCoord"}, {"u_color"}},
    {"ShaderPositionTextureA8Color", MVP, {"a_position", "a_color", "a_texCoord"}, {}},
    {"ShaderPosition_uColor", MVP, {"a_position"}, {"u_color", "u_pointSize"}},
    {"ShaderPositionLengthTextureColor", MVP, {"a_position", "a_color", "a_texcoord"}, {}},
    {"ShaderLabelDFNormal", MVP, {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}},
    {"ShaderLabelDFGlow", MVP, {"a_position", "a_color", "a_texCoord"}, {"u_effectColor", "u_textColor"}},
    {"ShaderUIGrayScale", P, {"a_position", "a_texCoord"}, {}},
    {"ShaderLabelNormal", MVP, {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}},
    {"ShaderLabelOutline", MVP, {"a_position", "a_color", "a_texCoord"}, {"u_effectColor", "u_textColor"}},
    {"Shader3DPosition", MVP, {"a_position"}, {"u_color"}},
    {"Shader3DPositionTexture", MVP, {"a_position", "a_texCoord"}, {"u_color"}},
    {"Shader3DSkinPositionTexture",
     MVP,
     {"a_position", "a_texCoord", "a_blendWeight", "a_blendIndex"},
     {"u_matrixPalette", "u_color"}},
    {"Shader3DPositionNormal", P | MV | NORMAL, {"a_position", "a_normal"}, kLightUniforms},
    {"Shader3DPositionNormalTexture", P | MV | NORMAL, {"a_position", "a_normal", "a_texCoord"}, kLightUniforms},
    {"Shader3DSkinPositionNormalTexture",
     P | MV | NORMAL,
     {"a_position", "a_normal", "a_texCoord", "a_blendWeight", "a_blendIndex"},
     with(kLightUniforms, {"u_matrixPalette"})},
    {"Shader3DParticleColor", P, {"a_position", "a_color"}, {"u_color"}},
    {"Shader3DParticleTexture", P, {"a_position", "a_color", "a_texCoord"}, {"u_color"}},
    {"Shader3DSkybox", 0, {"a_position"}, {"u_cameraRot", "u_Env", "u_color"}},
    {"Shader3DTerrain",
     MVP,
     {"a_position", "a_texCoord", "a_normal"},
     {"u_has_alpha", "u_has_light_map", "u_alphaMap", "u_texture0", "u_texture1", "u_texture2", "u_texture3",
      "u_lightMap", "u_detailSize", "u_lightDir"}},
    {"ShaderCameraClear", 0, {"a_position", "a_color"}, {"depth"}},
};

// Only these four attributes have their locations checked; any other attribute is compared by name
// only.
const std::map<std::string, GLuint> kFixedLocations = {
    {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_normal", 6},
};

} // namespace

TEST_F(GLProgramCacheGL, EveryBuiltInKeyLinksWithItsAttributesUniformsAndFlags)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // Pins the row count, so a row lost from kExpected fails here instead of being skipped
    // quietly.
    ASSERT_EQ(std::size(kExpected), 28u);

    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(expected.key);
        // SCOPED_TRACE above tags any failure in this pass of the loop with the key.
        GLProgram* program = cache->getGLProgram(expected.key);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(linked(program->getProgram()));
        EXPECT_EQ(flagsOf(program), expected.flags);

        std::set<std::string> attributes;
        // Each entry maps an active attribute name to a record whose index is its bound location.
        for (const auto& entry : program->getVertexAttribs()) {
            attributes.insert(entry.first);
            auto fixed = kFixedLocations.find(entry.first);
            if (fixed != kFixedLocations.end()) {
                EXPECT_EQ(entry.second.index, fixed->second) << entry.first;
            }
        }
        EXPECT_EQ(attributes, expected.attributes);

        std::set<std::string> uniforms;
        // Only user uniforms appear here; built-ins such as the matrices do not, which is why many
        // rows expect an empty set.
        for (const auto& entry : program->getUserUniforms())
            uniforms.insert(entry.first);
        EXPECT_EQ(uniforms, expected.uniforms);
    }
}

TEST_F(GLProgramCacheGL, TexturedProgramsSampleUnitZero)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(program, nullptr);
    // The sampler's location must exist, and its value read back from GL is unit 0 even though
    // nothing has been drawn.
    const GLint sampler = program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER0);
    ASSERT_NE(sampler, -1);
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), sampler, &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(GLProgramCacheGL, UnknownKeyGivesNull)
{
    // Lookup is by exact key. This name resembles "Shader3DTerrain" but does not match it, so the
    // result is null.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("ShaderTerrain"), nullptr);
}

// Adding the program already stored under its own key leaves its reference count unchanged and
// keeps it as the entry.
TEST_F(GLProgramCacheGL, AddingTheStoredProgramAgainChangesNoCount)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram("ShaderPositionColor");
    const uint32_t count = program->getReferenceCount();
    cache->addGLProgram(program, "ShaderPositionColor");
    EXPECT_EQ(program->getReferenceCount(), count);
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), program);
}

TEST_F(GLProgramCacheGL, AddingOverAKeyReleasesTheOldProgram)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* old = cache->getGLProgram("ShaderPositionColor");
    // The extra retain keeps old alive after the cache lets go of it, so its count can still be
    // read; the release below balances it.
    old->retain();
    const uint32_t count = old->getReferenceCount();

    GLProgram* replacement = cache->getGLProgram("ShaderPositionTexture");
    cache->addGLProgram(replacement, "ShaderPositionColor");
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), replacement);
    // Replacing the entry drops exactly one reference from the program that held the key before.
    EXPECT_EQ(old->getReferenceCount(), count - 1);
    old->release();

    // After null is added under the key, lookups of that key give null.
    cache->addGLProgram(nullptr, "ShaderPositionColor");
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), nullptr);
}

TEST_F(GLProgramCacheGL, LightMacrosCarryTheConfiguredCounts)
{
    // The text holds one define per light kind, each with count 1, with the newlines and spaces
    // exactly as shown.
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n"
              "#define MAX_SPOT_LIGHT_NUM 1 \n");
}

TEST_F(GLProgramCacheGL, ReloadingTheLightingProgramsKeepsTheObjects)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char* keys[] = {"Shader3DPositionNormal", "Shader3DPositionNormalTexture",
                          "Shader3DSkinPositionNormalTexture"};
    // These arrays are sized to the three keys and record each program's pointer and GL name
    // before the reload.
    GLProgram* before[3];
    GLuint names[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = cache->getGLProgram(keys[i]);
        names[i] = before[i]->getProgram();
    }

    // Reloading rebuilds in place: the GLProgram pointers stay the same and the GL program names
    // change. Each program is still linked, still uses normals and still has the ambient uniform.
    cache->reloadDefaultGLProgramsRelativeToLights();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(cache->getGLProgram(keys[i]), before[i]);
        EXPECT_NE(before[i]->getProgram(), names[i]);
        EXPECT_TRUE(linked(before[i]->getProgram()));
        EXPECT_TRUE(before[i]->usesNormal());
        EXPECT_NE(before[i]->getUniform("u_AmbientLightSourceColor"), nullptr);
    }
}
