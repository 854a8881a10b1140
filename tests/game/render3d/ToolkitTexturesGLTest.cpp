/*
 * GL tests of the toolkit's named textures. TextureGet looks for a picture under textures/, first
 * as .jpg and then as .tga. It loads the picture either at once or on the IO task pool behind a
 * grey placeholder, falls back to a 16 x 16 checkerboard, and turns its flags into filtering,
 * wrapping and anisotropy. Helpers write pictures into the fixture's temporary folder and read
 * level 0 back from the GL. loaded() runs completions until TextureLoadsInFlight reaches zero, so
 * tests ask for a texture, wait, then read its texels. Further tests cover textures cached by
 * others, pixel textures, freeing while decodes run, and lookups while the toolkit is shut down.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/ToolkitTextures.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/ImageFixtures.h"

#include <string>
#include <vector>

using namespace toolkit_testing;
using engine::Texture2D;
using engine::testing::Bytes;

namespace {

// Tightly packed RGB triples, width times height of them.
Bytes solidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Bytes pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

// An uncompressed 32-bit TGA, rows stored bottom row first as the format
// has it by default. `rgba` lists the rows as stored.
Bytes tga(int width, int height, const Bytes& rgba)
{
    // The header is 18 bytes: image type 2 is uncompressed true colour, width and height are
    // little-endian at 12 and 14, 32 bits per pixel are at 16, and a descriptor of 8 gives eight
    // alpha bits with the bottom-left origin.
    Bytes out(18, 0);
    out[2] = 2;
    engine::testing::putLittle16(out, 12, static_cast<uint32_t>(width));
    engine::testing::putLittle16(out, 14, static_cast<uint32_t>(height));
    out[16] = 32;
    out[17] = 8;
    // The file stores BGRA, so red and blue swap places; a trailing partial pixel is dropped.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.insert(out.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    return out;
}

class ToolkitTexturesGL : public ToolkitGLTest {
protected:
    void write(const std::string& name, const Bytes& bytes)
    {
        dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // The checkerboard of a missing or broken picture.
    void expectCheckerboard(Texture2D* texture)
    {
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->getPixelsWide(), 16);
        ASSERT_EQ(texture->getPixelsHigh(), 16);
        const std::vector<uint8_t> pixels = texturePixels(texture);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // By texture row from the first row up, the top half is red then green and the
                // bottom half is blue then white.
                const Rgba& expected = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
                ASSERT_EQ(texel(pixels, 16, x, y), expected) << x << ", " << y;
            }
        }
    }

    GLint parameter(Texture2D* texture, GLenum name)
    {
        engine::GL::bindTexture2D(texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    GLfloat anisotropy(Texture2D* texture)
    {
        engine::GL::bindTexture2D(texture->getName());
        GLfloat value = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        return value;
    }

    // False if the loads do not finish before pumpUntil's deadline.
    bool loaded() { return pumpUntil([] { return TextureLoadsInFlight() == 0; }); }
};

TEST_F(ToolkitTexturesGL, AMissingPictureIsTheCheckerboard)
{
    // Both the asynchronous and the synchronous request give the checkerboard at once, and nothing
    // is left in flight.
    expectCheckerboard(TextureGet("missing", 0));
    expectCheckerboard(TextureGet("missing-too", kTextureSynchronous));
    EXPECT_EQ(TextureLoadsInFlight(), 0);
}

TEST_F(ToolkitTexturesGL, PicturesAreFoundAsJpegFirstThenTga)
{
    // Each flag setting uses its own name so the second round is not served from the cache. The
    // .jpg is blue and the .tga white, so blue shows the .jpg was chosen; the tolerance of 8
    // allows for JPEG loss.
    for (int32_t flags : {0, static_cast<int32_t>(kTextureSynchronous)}) {
        const std::string name = "both" + std::to_string(flags);
        write("textures/" + name + ".jpg", engine::testing::makeJpeg(8, 8, 3, solidRgb(8, 8, 0, 0, 255)));
        write("textures/" + name + ".tga", tga(8, 8, Bytes(8 * 8 * 4, 255)));
        Texture2D* texture = TextureGet(name, flags);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(loaded());
        EXPECT_TRUE(near(texel(texturePixels(texture), 8, 4, 4), kBlue, 8)) << name;
    }
    write("textures/only.tga", tga(2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    Texture2D* targa = TextureGet("only", kTextureSynchronous);
    ASSERT_NE(targa, nullptr);
    EXPECT_EQ(texel(texturePixels(targa), 2, 1, 1), kRed);

    // A name that is a path of its own is not looked for under "textures/".
    write("elsewhere/own.jpg", engine::testing::makeJpeg(8, 8, 3, solidRgb(8, 8, 0, 0, 255)));
    // kTexturePlainPath takes the name as the path itself, so the picture is found under
    // elsewhere/.
    Texture2D* own = TextureGet("elsewhere/own", kTexturePlainPath | kTextureSynchronous);
    EXPECT_TRUE(near(texel(texturePixels(own), 8, 4, 4), kBlue, 8));
}

TEST_F(ToolkitTexturesGL, AnAsynchronousLoadShowsThePlaceholderUntilItsCompletion)
{
    write("textures/later.jpg", engine::testing::makeJpeg(8, 4, 3, solidRgb(8, 4, 0, 0, 255)));
    // Until the decode completes, the texture is the 2 x 2 grey placeholder. The same object is
    // later refilled at 8 x 4, so pointers handed out earlier stay valid.
    Texture2D* texture = TextureGet("later", kTextureMipmaps);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TextureLoadsInFlight(), 1);
    ASSERT_EQ(texture->getPixelsWide(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texel(texturePixels(texture), 2, i % 2, i / 2), kGrey);
    // The same name is the same texture, loaded once.
    EXPECT_EQ(TextureGet("later", 0), texture);
    EXPECT_EQ(TextureLoadsInFlight(), 1);

    ASSERT_TRUE(loaded());
    EXPECT_EQ(TextureGet("later", 0), texture);
    ASSERT_EQ(texture->getPixelsWide(), 8);
    ASSERT_EQ(texture->getPixelsHigh(), 4);
    EXPECT_TRUE(near(texel(texturePixels(texture), 8, 3, 2), kBlue, 8));
    // The mipmap flag asked for at request time still applies when the asynchronous load
    // completes.
    EXPECT_TRUE(texture->hasMipmaps());
}

TEST_F(ToolkitTexturesGL, APictureThatDoesNotDecodeEndsAsTheCheckerboard)
{
    // A few bytes that do not decode: the asynchronous load ends as the checkerboard, and so do
    // both synchronous requests.
    write("textures/broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3});
    Texture2D* texture = TextureGet("broken", 0);
    ASSERT_TRUE(loaded());
    expectCheckerboard(texture);
    expectCheckerboard(TextureGet("broken-sync", kTextureSynchronous));
    write("textures/broken2.jpg", {0xFF, 0xD8, 0xFF});
    expectCheckerboard(TextureGet("broken2", kTextureSynchronous));
}

TEST_F(ToolkitTexturesGL, WhiteIsBuiltInWhateverItsCase)
{
    // A file of that name does not count.
    write("textures/WHITE.jpg", engine::testing::makeJpeg(8, 8, 3, solidRgb(8, 8, 255, 0, 0)));
    for (const char* name : {"WHITE", "white", "White"}) {
        Texture2D* texture = TextureGet(name, 0);
        ASSERT_NE(texture, nullptr) << name;
        ASSERT_EQ(texture->getPixelsWide(), 16);
        const std::vector<uint8_t> pixels = texturePixels(texture);
        EXPECT_EQ(texel(pixels, 16, 0, 0), kWhite);
        EXPECT_EQ(texel(pixels, 16, 15, 15), kWhite);
    }
    EXPECT_EQ(TextureLoadsInFlight(), 0);
    // An empty name gives null rather than the checkerboard.
    EXPECT_EQ(TextureGet("", 0), nullptr);
}

TEST_F(ToolkitTexturesGL, ATextureSomebodyElseCachedComesBackUnchanged)
{
    engine::testing::ImageRef image;
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 2, 2));
    // A texture added to the engine's cache under the same key comes back as it is. The flags ask
    // for mipmaps and clamping, yet the pixels and the linear filter stay unchanged.
    Texture2D* foreign = director->getTextureCache()->addImage(image.image, "foreign");
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(TextureGet("foreign", kTextureMipmaps | kTextureClamp), foreign);
    EXPECT_EQ(texturePixels(foreign), std::vector<uint8_t>(pixels.begin(), pixels.end()));
    EXPECT_EQ(parameter(foreign, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // Not the toolkit's: freeing its textures leaves it in the cache.
    TexturesFreeAll();
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("foreign", false), foreign);
}

TEST_F(ToolkitTexturesGL, FlagsChooseFilteringAndWrapping)
{
    struct Case {
        const char* name;
        int32_t flags;
        GLint minFilter;
        GLint wrap;
    };
    // None of these names has a file, so the flags are checked on checkerboard textures.
    // kTextureNoMipmaps overrides kTextureMipmaps, and magnification is linear in every case.
    const Case cases[] = {
        {"plain", 0, GL_LINEAR, GL_REPEAT},
        {"mipmapped", kTextureMipmaps, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
        {"unmipmapped", kTextureMipmaps | kTextureNoMipmaps, GL_LINEAR, GL_REPEAT},
        {"clamped", kTextureClamp | kTextureSynchronous, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        Texture2D* texture = TextureGet(c.name, c.flags);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(parameter(texture, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.name;
        EXPECT_EQ(parameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR) << c.name;
        EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_S), c.wrap) << c.name;
        EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_T), c.wrap) << c.name;
    }
}

TEST_F(ToolkitTexturesGL, AnisotropyIsTheLargestOrTheSetting)
{
    if (!engine::Configuration::getInstance()->checkForGLExtension("GL_EXT_texture_filter_anisotropic"))
        GTEST_SKIP() << "the GL has no anisotropic filtering";
    GLfloat largest = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    // The largest value must exceed 2 so the setting of 2 can be told apart from it.
    ASSERT_GT(largest, 2.0f);

    EXPECT_EQ(anisotropy(TextureGet("sharpest", kTextureMaxAnisotropy)), largest);
    // Without a client the setting reads 0: the GL's default of 1 stays.
    EXPECT_EQ(anisotropy(TextureGet("default", 0)), 1.0f);
    ToolkitClientHooks hooks;
    // The setting applies only to requests without kTextureMaxAnisotropy; that flag still gives
    // the largest value.
    hooks.integerSetting = [](const std::string& key) { return key == "AnisotropyLevel" ? 2 : 0; };
    SetToolkitClientHooks(hooks);
    EXPECT_EQ(anisotropy(TextureGet("set", 0)), 2.0f);
    EXPECT_EQ(anisotropy(TextureGet("set-but-largest", kTextureMaxAnisotropy)), largest);
}

TEST_F(ToolkitTexturesGL, PicturesAreTurnedBottomUpExceptTga)
{
    // Two rows, white over black as the file stores them.
    Bytes rows = solidRgb(8, 1, 255, 255, 255);
    const Bytes black = solidRgb(8, 1, 0, 0, 0);
    rows.insert(rows.end(), black.begin(), black.end());
    const Bytes jpeg = engine::testing::makeJpeg(8, 2, 3, rows);
    write("textures/rows.jpg", jpeg);
    const Bytes targa = tga(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    write("textures/rows2.tga", targa);

    for (int32_t flags : {0, static_cast<int32_t>(kTextureSynchronous)}) {
        engine::testing::ImageRef decodedJpeg;
        ASSERT_TRUE(decodedJpeg->initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size())));
        Texture2D* texture = TextureGet("rows", flags);
        ASSERT_TRUE(loaded());
        ASSERT_EQ(texture->getPixelsHigh(), 2);
        const std::vector<uint8_t> pixels = texturePixels(texture);
        const unsigned char* decoded = decodedJpeg->getData();
        for (int y = 0; y < 2; ++y) {
            // Texture row y holds decoded row 1 - y, so the file's last row (black) comes first
            // and the white row ends on row 1.
            const unsigned char* source = decoded + (1 - y) * 8 * 3;
            EXPECT_EQ(texel(pixels, 8, 0, y), Rgba({source[0], source[1], source[2], 255})) << "row " << y;
        }
        EXPECT_GT(texel(pixels, 8, 0, 1)[0], 200);

        engine::testing::ImageRef decodedTga;
        ASSERT_TRUE(decodedTga->initWithImageData(targa.data(), static_cast<ssize_t>(targa.size())));
        Texture2D* asDecoded = TextureGet("rows2", flags);
        ASSERT_TRUE(loaded());
        const std::vector<uint8_t> tgaPixels = texturePixels(asDecoded);
        const unsigned char* tgaRows = decodedTga->getData();
        // The 1 x 2 TGA is 8 bytes of RGBA and matches the decoder's output byte for byte, with no
        // flip.
        EXPECT_EQ(tgaPixels, std::vector<uint8_t>(tgaRows, tgaRows + 8));
        // Freeing everything makes the next round of flags load both pictures again instead of
        // reusing cached ones.
        TexturesFreeAll();
    }
}

TEST_F(ToolkitTexturesGL, FreeingEverythingWithDecodesInFlightLeavesTheirCompletionsHarmless)
{
    const int kFiles = 6;
    for (int i = 0; i < kFiles; ++i)
        write("textures/busy" + std::to_string(i) + ".jpg",
              engine::testing::makeJpeg(128, 128, 3, engine::testing::noise(128 * 128 * 3, static_cast<unsigned>(i))));
    for (int i = 0; i < kFiles; ++i)
        ASSERT_NE(TextureGet("busy" + std::to_string(i), 0), nullptr);
    // Every request is asynchronous, so all six are counted in flight.
    EXPECT_EQ(TextureLoadsInFlight(), kFiles);

    // Freeing clears the count and the cache entries even while decodes run.
    TexturesFreeAll();
    EXPECT_EQ(TextureLoadsInFlight(), 0);
    engine::TextureCache* cache = director->getTextureCache();
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(cache->getTextureForKey("busy" + std::to_string(i), false), nullptr);

    // Asked again while an old decode may still run: the new texture gets
    // its own load, and the old completion does not count against it.
    Texture2D* again = TextureGet("busy0", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TextureLoadsInFlight(), 1);
    ASSERT_TRUE(drainDecodes());
    EXPECT_EQ(TextureLoadsInFlight(), 0);
    EXPECT_EQ(again->getPixelsWide(), 128);
    for (int i = 1; i < kFiles; ++i)
        EXPECT_EQ(cache->getTextureForKey("busy" + std::to_string(i), false), nullptr);
}

TEST_F(ToolkitTexturesGL, PixelTexturesAreMadeRenewedAndReleased)
{
    std::vector<uint8_t> pixels(kPixelTextureSide * kPixelTextureSide * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 3] = 255;
    // The pixels are a kPixelTextureSide square of RGBA, all red here.
    Texture2D* texture = CreateTextureFromPixels("ui/color/blend3d", pixels.data());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), kPixelTextureSide);
    EXPECT_EQ(texel(texturePixels(texture), kPixelTextureSide, 100, 100), kRed);

    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0;
        pixels[i + 1] = 255;
    }
    // Giving the same name again refills the existing texture rather than making a new one, and
    // TextureGet finds it by that name.
    EXPECT_EQ(CreateTextureFromPixels("ui/color/blend3d", pixels.data()), texture);
    EXPECT_EQ(texel(texturePixels(texture), kPixelTextureSide, 0, 255), kGreen);
    EXPECT_EQ(TextureGet("ui/color/blend3d", 0), texture);

    // An empty name or null pixels give no texture.
    EXPECT_EQ(CreateTextureFromPixels("", pixels.data()), nullptr);
    EXPECT_EQ(CreateTextureFromPixels("none", nullptr), nullptr);

    // Releasing it removes it from the engine's cache.
    TextureRelease(texture);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("ui/color/blend3d", false), nullptr);
}

TEST_F(ToolkitTexturesGL, NothingIsLookedUpWhileTheToolkitIsDown)
{
    // After shutdown even the built-in white gives null; once RendererInit runs again, lookups
    // work.
    RendererShutdown();
    EXPECT_EQ(TextureGet("white", 0), nullptr);
    ASSERT_TRUE(RendererInit());
    EXPECT_NE(TextureGet("white", 0), nullptr);
}

} // namespace
