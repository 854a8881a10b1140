/*
 * Checks the Texture2D behaviour that needs no GL context: the state of a fresh texture, inputs
 * refused before any GL call, filter switches that only flip a flag, the static pixel-format
 * helpers, the process-wide default alpha format and the cap-inset table kept per sprite frame.
 * The absence of GL activity is shown by summing every glcall counter after a reset.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/platform/FontDefinition.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

// Textures are reference counted; tests hold the one reference.
struct TextureRef {
    Texture2D* texture = new Texture2D();
    ~TextureRef() { texture->release(); }
    Texture2D* operator->() const { return texture; }
};

// Adds the counters of every glcall::Fn below the Count_ sentinel, so a total of zero means no
// wrapped GL function ran since the last reset.
uint64_t totalGLCalls()
{
    uint64_t total = 0;
    for (size_t i = 0; i < static_cast<size_t>(glcall::Fn::Count_); ++i)
        total += glcall::callCount(static_cast<glcall::Fn>(i));
    return total;
}

} // namespace

TEST(Texture2D, ANewTextureIsEmptyAndAntialiased)
{
    TextureRef texture;
    // A fresh texture has no name, zero size and zero coordinates, uses the AUTO format, starts
    // antialiased and holds one reference.
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::AUTO);
    EXPECT_TRUE(texture->isAntialiasEnabled());
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getGLProgram(), nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

TEST(Texture2D, RefusedInputsMakeNoGLCall)
{
    TextureRef texture;
    const unsigned char pixels[16] = {};
    MipmapInfo level{const_cast<unsigned char*>(pixels), 16};
    FontDefinition definition;
    glcall::resetCallCounts();

    // Zero levels and a null level array are both refused.
    EXPECT_FALSE(texture->initWithMipmaps(&level, 0, PixelFormat::RGBA8888, 2, 2));
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 1, PixelFormat::RGBA8888, 2, 2));
    // Formats without a table entry cannot be uploaded.
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PixelFormat::PVRTC4, 2, 2));
    EXPECT_FALSE(texture->initWithImage(nullptr));
    // Empty and null strings, and a vertical alignment outside the enum's values, all fail before
    // any upload.
    EXPECT_FALSE(texture->initWithString("", definition));
    EXPECT_FALSE(texture->initWithString(nullptr, definition));
    definition.vertAlignment = static_cast<TextVAlignment>(7);
    EXPECT_FALSE(texture->initWithString("text", definition));
    // Without a GL texture there is nothing to update.
    EXPECT_FALSE(texture->updateWithData(pixels, 0, 0, 1, 1));

    EXPECT_EQ(totalGLCalls(), 0u);
    EXPECT_EQ(texture->getName(), 0u);
}

TEST(Texture2D, FilterSwitchesWithoutAGLTextureOnlyChangeTheFlag)
{
    TextureRef texture;
    glcall::resetCallCounts();
    texture->setAliasTexParameters();
    // With no GL name, switching filters only flips the antialias flag.
    EXPECT_FALSE(texture->isAntialiasEnabled());
    texture->setAntiAliasTexParameters();
    EXPECT_TRUE(texture->isAntialiasEnabled());
    EXPECT_EQ(totalGLCalls(), 0u);
}

TEST(Texture2D, PixelFormatFunctionsForwardToTheTable)
{
    EXPECT_EQ(&Texture2D::getPixelFormatInfoMap(), &getPixelFormatInfoMap());
    // AUTO has no bits per pixel; RGB888 has 24.
    EXPECT_EQ(Texture2D::bitsPerPixelForFormat(PixelFormat::AUTO), 0u);
    EXPECT_EQ(Texture2D::bitsPerPixelForFormat(PixelFormat::RGB888), 24u);

    const unsigned char orange[4] = {255, 128, 0, 255};
    unsigned char* out = nullptr;
    int outLen = 0;
    // Converting one RGBA8888 pixel to RGBA4444 hands back a 2-byte buffer that the caller frees
    // with std::free; the word matches the one the GL test reads back.
    EXPECT_EQ(Texture2D::convertDataToFormat(orange, 4, PixelFormat::RGBA8888, PixelFormat::RGBA4444, &out, &outLen),
              PixelFormat::RGBA4444);
    ASSERT_EQ(outLen, 2);
    EXPECT_EQ(out[0] | (out[1] << 8), 0xF80F);
    std::free(out);

    // A pair the converter does not know hands back the data itself.
    const unsigned char rgb[3] = {1, 2, 3};
    EXPECT_EQ(Texture2D::convertDataToFormat(rgb, 3, PixelFormat::RGB888, PixelFormat::BGRA8888, &out, &outLen),
              PixelFormat::RGB888);
    // Here out points at the caller's own rgb array, so it is not freed.
    EXPECT_EQ(out, rgb);
}

TEST(Texture2D, DefaultAlphaPixelFormatIsProcessWide)
{
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::AUTO);
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::RGBA4444);
    // Restores AUTO so that later tests in the process see the default.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
}

TEST(Texture2D, CapInsetsOfTheTextureAndOfFrames)
{
    TextureRef texture;
    EXPECT_FALSE(texture->isContain9PatchInfo());
    auto* frame = reinterpret_cast<SpriteFrame*>(0x10);
    // Removing a frame that was never added leaves the texture without 9-patch info.
    texture->removeSpriteFrameCapInset(frame);
    EXPECT_FALSE(texture->isContain9PatchInfo());

    // nullptr is a key of its own, holding an inset beside the per-frame ones; a second add for
    // the same frame replaces the first rect.
    texture->addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, Rect(5, 6, 7, 8));
    texture->addSpriteFrameCapInset(frame, Rect(9, 9, 9, 9));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_TRUE(texture->getSpriteFrameCapInset(nullptr).equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(Rect(9, 9, 9, 9)));

    // Removing the frame makes its lookup return Rect::ZERO and leaves the nullptr entry
    // untouched.
    texture->removeSpriteFrameCapInset(frame);
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frame).equals(Rect::ZERO));
    EXPECT_TRUE(texture->getSpriteFrameCapInset(nullptr).equals(Rect(1, 2, 3, 4)));
}
