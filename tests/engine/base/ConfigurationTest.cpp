/*
 * Checks the Configuration singleton before any GPU facts are gathered: build keys present from
 * the start, GPU getters at their empty values, getValue falling back to a given default, and the
 * version parser that decides generate-mipmap support.
 */
#include "engine/base/Configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(Configuration, HoldsTheBuildKeysFromTheStart)
{
    Configuration* configuration = Configuration::getInstance();
    EXPECT_EQ(Configuration::getInstance(), configuration);
    EXPECT_EQ(configuration->getValue("engine.version").asString(), "engine-3.9");
    EXPECT_EQ(configuration->getValue("engine.build_type").asString(), "RELEASE");
    // The default is true, so a missing key would fail this check instead of passing as false.
    EXPECT_FALSE(configuration->getValue("engine.compiled_with_profiler", Value(true)).asBool());
    EXPECT_TRUE(configuration->getValue("engine.compiled_with_gl_state_cache").asBool());
}

// Holds only while gatherGPUInfo has not run in this process, since the singleton keeps whatever
// it gathered.
TEST(Configuration, GpuFactsAreEmptyBeforeTheyAreGathered)
{
    Configuration* configuration = Configuration::getInstance();
    EXPECT_FALSE(configuration->supportsGenerateMipmap());
    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->supportsS3TC());
    EXPECT_EQ(configuration->getMaxTextureSize(), 0);
    EXPECT_EQ(configuration->getMaxTextureUnits(), 0);
    // The light limits start at one each rather than zero.
    EXPECT_EQ(configuration->getMaxDirectionalLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxPointLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxSpotLightsInShader(), 1);
    EXPECT_FALSE(configuration->checkForGLExtension(""));
    EXPECT_TRUE(configuration->getValue("gl.version").isNull());
}

TEST(Configuration, AbsentKeyGivesACopyOfTheDefault)
{
    // The key is absent, so the result is the default with its integer type kept.
    Value value = Configuration::getInstance()->getValue("engine.fps", Value(60));
    EXPECT_EQ(value.getType(), Value::Type::INTEGER);
    EXPECT_EQ(value.asInt(), 60);
}

TEST(Configuration, GenerateMipmapNeedsVersionThreeOrLater)
{
    struct Case {
        const char* version;
        bool supported;
    };
    // Only the leading major number decides support: trailing vendor text or extra version parts
    // do not change it, and an empty string is unsupported.
    const std::vector<Case> cases = {
        {"2.1", false},
        {"2.1 Mesa 22.3.6", false},
        {"3.0", true},
        {"3.0 Mesa 22.3.6", true},
        {"4.6 (Compatibility Profile) Mesa 22.3.6", true},
        {"4.6.0 NVIDIA 535.54", true},
        {"1.4", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Configuration::versionSupportsGenerateMipmap(c.version), c.supported) << c.version;
}
