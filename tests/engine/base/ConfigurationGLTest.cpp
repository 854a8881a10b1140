/*
 * Compares what Configuration::gatherGPUInfo records with queries made directly to the driver in
 * the same GL context. driverString turns a glGetString result into a std::string and returns an
 * empty string when the driver gives null. The context is built before Configuration is touched,
 * since the GL queries need a current context.
 */
#include "engine/base/Configuration.h"
#include "tests/support/GLTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

std::string driverString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

TEST(ConfigurationGL, GathersTheLiveDriversFacts)
{
    engine::testing::GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);

    Configuration* configuration = Configuration::getInstance();
    configuration->gatherGPUInfo();

    const std::string version = configuration->getValue("gl.version").asString();
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(version, driverString(GL_VERSION));
    EXPECT_EQ(configuration->getValue("gl.vendor").asString(), driverString(GL_VENDOR));
    EXPECT_EQ(configuration->getValue("gl.renderer").asString(), driverString(GL_RENDERER));

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // Checked three ways: positive, equal to the driver's own limit, and equal to the stored
    // gl.max_texture_size value.
    EXPECT_GT(configuration->getMaxTextureSize(), 0);
    EXPECT_EQ(configuration->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    EXPECT_GT(configuration->getMaxTextureUnits(), 0);

    // Every flag follows the driver's own extension string.
    const std::string extensions = driverString(GL_EXTENSIONS);
    EXPECT_EQ(configuration->getGLExtensions(), extensions);
    // A plain substring search, so a name that is the start of a longer extension also counts as
    // present; the VAO flag is matched against the bare fragment vertex_array_object.
    auto has = [&](const char* name) { return extensions.find(name) != std::string::npos; };
    EXPECT_EQ(configuration->supportsS3TC(), has("GL_EXT_texture_compression_s3tc"));
    EXPECT_EQ(configuration->getValue("gl.supports_S3TC").asBool(), has("GL_EXT_texture_compression_s3tc"));
    EXPECT_EQ(configuration->supportsETC(), has("GL_OES_compressed_ETC1_RGB8_texture"));
    EXPECT_EQ(configuration->supportsATITC(), has("GL_AMD_compressed_ATC_texture"));
    EXPECT_EQ(configuration->supportsPVRTC(), has("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(configuration->supportsBGRA8888(), has("GL_IMG_texture_format_BGRA888"));
    EXPECT_EQ(configuration->supportsDiscardFramebuffer(), has("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(configuration->supportsShareableVAO(), has("vertex_array_object"));
    EXPECT_EQ(configuration->getValue("gl.supports_vertex_array_object").asBool(), has("vertex_array_object"));
    // Expected true for any driver once the facts have been gathered.
    EXPECT_TRUE(configuration->supportsNPOT());
    // Compared against versionSupportsGenerateMipmap applied to the gathered version string, both
    // through the getter and the stored value.
    EXPECT_EQ(configuration->supportsGenerateMipmap(), Configuration::versionSupportsGenerateMipmap(version));
    EXPECT_EQ(configuration->getValue("gl.supports_generate_mipmap").asBool(),
              configuration->supportsGenerateMipmap());
}
