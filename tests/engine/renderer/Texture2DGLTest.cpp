/*
 * Exercises Texture2D against a live GL context. Each test builds a texture through one of its
 * init paths, then reads the result back from the driver with glGetTexImage, glGetTexParameteriv
 * or the unpack state, and compares it with the bytes or settings that were sent in. The
 * RendererGLTest fixture supplies the context, and the glcall counters are reset just before a
 * step so a test can show that refused input never reaches glGenTextures. Several tests change
 * process-wide state (the default alpha pixel format, the Configuration texture limit, Image GPU
 * support), so the order of steps inside them matters.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/base/Configuration.h"
#include "engine/platform/FontDefinition.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Image.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/engine/renderer/RendererGLFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace engine;
using engine::testing::Bytes;
using engine::testing::ImageRef;
using engine::testing::RendererGLTest;

namespace {

// Owns the one reference a test holds on a new texture and releases it when the test scope ends;
// operator-> lets tests call the texture directly, while .texture gives the raw pointer that the
// read helpers take.
struct TextureRef {
    Texture2D* texture = new Texture2D();
    ~TextureRef() { texture->release(); }
    Texture2D* operator->() const { return texture; }
};

// Level 0 of the texture as GL holds it, in the given client format.
Bytes readTexture(const Texture2D& texture, GLenum format, GLenum type, size_t bytes)
{
    // Prefilled with 0xCD so that bytes GL does not write are easy to tell apart from real pixel
    // data.
    Bytes pixels(bytes, 0xCD);
    glBindTexture(GL_TEXTURE_2D, texture.getName());
    // Pack alignment 1 keeps the returned rows unpadded, so the buffer size is just width times
    // height times bytes per pixel.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, pixels.data());
    return pixels;
}

GLint textureParameter(const Texture2D& texture, GLenum name)
{
    GLint value = 0;
    // The texture is bound first because glGetTexParameteriv reads from whatever is bound to
    // GL_TEXTURE_2D.
    glBindTexture(GL_TEXTURE_2D, texture.getName());
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Reads the unpack alignment that the last upload left behind, which is how the tests see what
// Texture2D set.
GLint unpackAlignment()
{
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

// Byte i is first + 7i modulo 256, so neighbouring bytes differ and a swapped or shifted channel
// shows up; sequence(9, 10) gives 10, 17, 24, ..., 66.
Bytes sequence(size_t count, unsigned char first)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(first + i * 7);
    return bytes;
}

// A DDS file of DXT1 levels (8 bytes per 4 x 4 block).
Bytes dxt1Dds(uint32_t width, uint32_t height, const std::vector<Bytes>& levels)
{
    // The 128-byte DDS header holds the magic at 0, header size 124 at 4, height at 12, width at
    // 16, the level count at 28 and the four-character code at 84, with every other field zero;
    // the levels follow the header back to back.
    Bytes file(128, 0);
    engine::testing::putText(file, 0, "DDS ");
    engine::testing::putLittle32(file, 4, 124);
    engine::testing::putLittle32(file, 12, height);
    engine::testing::putLittle32(file, 16, width);
    engine::testing::putLittle32(file, 28, static_cast<uint32_t>(levels.size()));
    engine::testing::putText(file, 84, "DXT1");
    for (const Bytes& level : levels)
        file.insert(file.end(), level.begin(), level.end());
    return file;
}

} // namespace

using Texture2DGL = RendererGLTest;

TEST_F(Texture2DGL, ThreeByOneRgbComesBackByteForByte)
{
    TextureRef texture;
    const Bytes pixels = sequence(9, 10);
    // A 3 x 1 RGB888 upload needs exactly 9 bytes; the test expects the content size in pixels to
    // follow the 3-pixel width rather than the 7 x 7 size passed in, and maxS to be 1.
    ASSERT_TRUE(texture->initWithData(pixels.data(), 9, PixelFormat::RGB888, 3, 1, Size(7.0f, 7.0f)));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(readTexture(*texture.texture, GL_RGB, GL_UNSIGNED_BYTE, 9), pixels);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 1);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 3.0f);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGB888);
    // Initialisation also attaches a program, and it must be the very object the cache hands out
    // for the position-texture shader.
    ASSERT_NE(texture->getGLProgram(), nullptr);
    EXPECT_EQ(texture->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
}

TEST_F(Texture2DGL, FiveByThreeRgbaImageComesBackByteForByte)
{
    ImageRef image;
    // 5 x 3 RGBA8888 is 60 bytes; the description prints the GL name, the pixel size and the two
    // coordinates to two decimals.
    const Bytes pixels = sequence(5 * 3 * 4, 3);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 5, 3));
    TextureRef texture;
    ASSERT_TRUE(texture->initWithImage(image.image));
    EXPECT_EQ(readTexture(*texture.texture, GL_RGBA, GL_UNSIGNED_BYTE, pixels.size()), pixels);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getDescription(),
              "<Texture2D | Name = " + std::to_string(texture->getName())
                  + " | Dimensions = 5 x 3 | Coordinates = (1.00, 1.00)>");
}

TEST_F(Texture2DGL, ImagesConvertToTheDefaultAlphaPixelFormat)
{
    ImageRef image;
    const Bytes pixels = {255, 128, 0, 255};
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 1, 1));
    // Premultiplying the image first is what makes the texture report premultiplied alpha below.
    image->premultipliedAlpha();

    // The default alpha pixel format is process-wide, so setting RGBA4444 converts this image on
    // upload, and the AUTO call further down puts it back.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    TextureRef texture;
    ASSERT_TRUE(texture->initWithImage(image.image));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    const Bytes word = readTexture(*texture.texture, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2);
    // One RGBA4444 pixel is read as two little-endian bytes; the expected word holds one nibble
    // per channel, F, 8, 0, F, for the source 255, 128, 0, 255.
    EXPECT_EQ(word[0] | (word[1] << 8), 0xF80F);

    // AUTO keeps the image's own format.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    TextureRef own;
    ASSERT_TRUE(own->initWithImage(image.image));
    EXPECT_EQ(own->getPixelFormat(), PixelFormat::RGBA8888);
}

TEST_F(Texture2DGL, UnpackAlignmentFollowsTheRowLength)
{
    // Row length is width times bytes per pixel, and the expected alignment is the largest of 8,
    // 4, 2, 1 that divides it: RGB888 x 3 is 9 bytes so 1, RGBA8888 x 4 is 16 so 8, RGB565 x 2 is
    // 4 so 4, A8 x 6 is 6 so 2.
    const struct {
        PixelFormat format;
        int width;
        GLint alignment;
    } cases[] = {
        {PixelFormat::RGB888, 3, 1},
        {PixelFormat::RGBA8888, 4, 8},
        {PixelFormat::RGB565, 2, 4},
        {PixelFormat::A8, 6, 2},
    };
    for (const auto& c : cases) {
        // 64 bytes is enough for every case, so only the row length decides the outcome.
        const Bytes pixels(64, 0x55);
        TextureRef texture;
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<int>(pixels.size()), c.format, c.width, 1,
                                          Size::ZERO));
        EXPECT_EQ(unpackAlignment(), c.alignment) << static_cast<int>(c.format) << " x " << c.width;
    }
}

TEST_F(Texture2DGL, ALevelShorterThanItsSizeNeedsIsRefusedBeforeAnyGLName)
{
    TextureRef texture;
    const Bytes pixels(16, 1);
    // Counters are reset after the texture object exists, so any glGenTextures counted below comes
    // from the refused calls.
    glcall::resetCallCounts();
    // A 2 x 2 RGBA8888 level needs 16 bytes; 15 is one short.
    EXPECT_FALSE(texture->initWithData(pixels.data(), 15, PixelFormat::RGBA8888, 2, 2, Size::ZERO));
    // Level 1 of a 4 x 2 RGB888 chain is 2 x 1: 6 bytes.
    const Bytes level0(24, 2);
    const Bytes level1(5, 3);
    MipmapInfo chain[2] = {{const_cast<unsigned char*>(level0.data()), 24},
                           {const_cast<unsigned char*>(level1.data()), 5}};
    EXPECT_FALSE(texture->initWithMipmaps(chain, 2, PixelFormat::RGB888, 4, 2));
    // Both refusals happen before a GL name is made, so the texture stays at name 0.
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenTextures), 0u);
    EXPECT_EQ(texture->getName(), 0u);

    // With the second level at its full 6 bytes the same chain is accepted; it turns on mipmaps
    // with a mipmap min filter, and the test expects unpack alignment 1 afterwards.
    chain[1].len = 6;
    EXPECT_TRUE(texture->initWithMipmaps(chain, 2, PixelFormat::RGB888, 4, 2));
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(unpackAlignment(), 1);
}

TEST_F(Texture2DGL, BgraUploadsIntoAnRgbaTexture)
{
    TextureRef texture;
    const Bytes bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    ASSERT_TRUE(texture->initWithData(bgra.data(), 8, PixelFormat::BGRA8888, 2, 1, Size::ZERO));
    GLint internalFormat = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // Drivers may report either the unsized or the sized internal format, so the check below
    // accepts both.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    EXPECT_TRUE(internalFormat == GL_RGBA || internalFormat == GL_RGBA8) << std::hex << internalFormat;
    // BGRA8888 is stored as an RGBA texture, so reading it back as RGBA swaps bytes 0 and 2 of
    // each pixel: 10, 20, 30, 40 returns as 30, 20, 10, 40.
    EXPECT_EQ(readTexture(*texture.texture, GL_RGBA, GL_UNSIGNED_BYTE, 8),
              (Bytes{30, 20, 10, 40, 70, 60, 50, 80}));
}

TEST_F(Texture2DGL, AnImageLargerThanTheMaximumTextureSizeMakesNoGLName)
{
    GLint driverMaximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverMaximum);
    // Configuration starts out holding the driver's GL_MAX_TEXTURE_SIZE.
    ASSERT_EQ(Configuration::getInstance()->getValue("gl.max_texture_size").asInt(), driverMaximum);

    ImageRef image;
    const Bytes pixels(5 * 2 * 4, 9);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 5, 2));
    TextureRef texture;
    // The driver's own limit is as large as images may be; a smaller one
    // stands in for it.
    Configuration::getInstance()->setValue("gl.max_texture_size", Value(4));
    glcall::resetCallCounts();
    // The 5-pixel width exceeds the limit of 4, so initWithImage fails before glGenTextures;
    // raising the limit to 5 lets the same image through, so a size equal to the limit is allowed.
    EXPECT_FALSE(texture->initWithImage(image.image));
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenTextures), 0u);
    EXPECT_EQ(texture->getName(), 0u);

    Configuration::getInstance()->setValue("gl.max_texture_size", Value(5));
    EXPECT_TRUE(texture->initWithImage(image.image));
}

TEST_F(Texture2DGL, ReinitialisingDeletesThePreviousTexture)
{
    TextureRef texture;
    const Bytes pixels(16, 1);
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size::ZERO));
    const GLuint first = texture->getName();
    // 4 bytes is exactly 2 x 2 of A8, so the second init succeeds and replaces the format.
    ASSERT_TRUE(texture->initWithData(pixels.data(), 4, PixelFormat::A8, 2, 2, Size::ZERO));
    // The first name must either be deleted or be reused as the new name, so repeated
    // initialisation leaves no live texture behind.
    EXPECT_FALSE(glIsTexture(first) && first != texture->getName());
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::A8);
}

TEST_F(Texture2DGL, RequestedMipmapsAreGeneratedAfterTheUpload)
{
    // Generation depends on this capability; the assert turns a missing one into a failure instead
    // of a silent pass.
    ASSERT_TRUE(Configuration::getInstance()->supportsGenerateMipmap());
    TextureRef texture;
    texture->setGenerateMipmapsRequested(true);
    const Bytes pixels(8 * 8 * 4, 200);
    glcall::resetCallCounts();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<int>(pixels.size()), PixelFormat::RGBA8888, 8, 8,
                                      Size::ZERO));
    // Exactly one glGenerateMipmap call follows the upload, because the request was set before
    // initWithData.
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenerateMipmap), 1u);
    EXPECT_TRUE(texture->hasMipmaps());
    // The game sets its own filters afterwards.
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // An 8 x 8 chain has level 3 at 1 x 1, and any filtering of a uniform 200 image gives 200 in
    // every channel.
    const Bytes level3 = [&] {
        Bytes pixel(4, 0);
        glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }();
    EXPECT_EQ(level3, (Bytes{200, 200, 200, 200}));
}

TEST_F(Texture2DGL, AliasAndAntialiasFiltersSetGLOnlyOnChange)
{
    TextureRef texture;
    const Bytes pixels(16, 1);
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size::ZERO));
    glcall::resetCallCounts();
    texture->setAliasTexParameters();
    texture->setAliasTexParameters();
    // Only the first call reaches GL, setting the min and mag filters; the repeat changes nothing
    // and adds no glTexParameteri.
    EXPECT_EQ(glcall::callCount(glcall::Fn::TexParameteri), 2u);
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    texture->setAntiAliasTexParameters();
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // The brace list is read as min filter, mag filter, wrap S, wrap T.
    texture->setTexParameters({GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);

    // Uploads made while aliased use nearest filtering.
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size::ZERO));
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Re-initialising resets the wrap modes to clamp to edge, dropping the repeat modes set above,
    // while the aliased filter is kept.
    EXPECT_EQ(textureParameter(*texture.texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
}

TEST_F(Texture2DGL, UpdateWithDataSetsTheAlignmentOfItsRows)
{
    TextureRef texture;
    const Bytes pixels(4 * 2 * 3, 0);
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<int>(pixels.size()), PixelFormat::RGB888, 4, 2,
                                      Size::ZERO));
    // Rows of 3 x 3 bytes, tightly packed, after an upload that left 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    const Bytes patch = sequence(3 * 2 * 3, 40);
    // A 3 x 2 patch at x = 1, y = 0 is 18 bytes in 9-byte rows; at the alignment of 8 left above,
    // GL would step 16 bytes per row, so updateWithData has to set the alignment itself for row 1
    // to land correctly.
    EXPECT_TRUE(texture->updateWithData(patch.data(), 1, 0, 3, 2));

    const Bytes back = readTexture(*texture.texture, GL_RGB, GL_UNSIGNED_BYTE, pixels.size());
    for (int y = 0; y < 2; ++y) {
        for (int x = 1; x < 4; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Texel (x, y) of the texture sits at (y*4 + x)*3 and matches patch texel (x-1, y)
                // at (y*3 + x - 1)*3; for x = 1, y = 1 that is byte 15 against byte 9.
                EXPECT_EQ(back[static_cast<size_t>((y * 4 + x) * 3 + c)],
                          patch[static_cast<size_t>((y * 3 + x - 1) * 3 + c)])
                    << x << ", " << y;
            }
        }
    }
    // Column 0 lies outside the patch and keeps the zero of the first upload.
    EXPECT_EQ(back[0], 0);
}

TEST_F(Texture2DGL, TextBecomesAnRgbaTexture)
{
    FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = 16;
    definition.fontFillColor = Color3B(255, 0, 0);
    TextureRef texture;
    // Text renders into an RGBA8888 texture sized around the string; the bounds checked below are
    // loose lower limits, not exact sizes.
    ASSERT_TRUE(texture->initWithString("Korvant", definition));
    EXPECT_GT(texture->getPixelsWide(), 20);
    EXPECT_GT(texture->getPixelsHigh(), 8);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);

    const size_t size = static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
    const Bytes pixels = readTexture(*texture.texture, GL_RGBA, GL_UNSIGNED_BYTE, size);
    int inked = 0;
    // A pixel counts as inked when its alpha exceeds 128; each such pixel must carry the red fill,
    // so its red byte must exceed 100, and needing more than 10 of them rules out an empty bitmap.
    for (size_t i = 0; i < size; i += 4) {
        if (pixels[i + 3] > 128) {
            ++inked;
            EXPECT_GT(pixels[i], 100);
        }
    }
    EXPECT_GT(inked, 10);
}

// Without the GPU facts no compressed format can be uploaded: an image kept
// as DXT1 levels then fails, and so does the texture made from it.
TEST(Texture2DGLWithoutGpuFacts, InitWithImageReportsTheFailedUpload)
{
    engine::testing::GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    // Claiming S3TC support makes Image keep the DXT1 data as compressed levels, which the asserts
    // below confirm.
    Image::GpuSupport s3tc;
    s3tc.s3tc = true;
    Image::setGpuSupport(s3tc);
    ImageRef image;
    // A 4 x 4 DXT1 level is one 8-byte block, and the 2 x 2 and 1 x 1 levels each still take a
    // whole block, hence three 8-byte levels.
    const Bytes file = dxt1Dds(4, 4, {Bytes(8, 0x11), Bytes(8, 0x22), Bytes(8, 0x33)});
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::S3TC_DXT1);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);

    // The limit is set well above 4, so the texture size cannot be what makes initWithImage fail.
    Configuration::getInstance()->setValue("gl.max_texture_size", Value(1024));
    TextureRef texture;
    EXPECT_FALSE(texture->initWithImage(image.image));
}
