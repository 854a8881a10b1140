/*
 * Tests the pixel-format table and convertDataToFormat. getPixelFormatInfoMap holds only formats
 * that have an upload description, and findPixelFormatInfo looks one up. convertDataToFormat
 * writes a newly allocated buffer in the target format and returns that format. For any pair it
 * does not handle, it hands back the input pointer and length along with the source format. The
 * expected bytes in the conversion cases are worked by hand from two reference pixels.
 */
#include "engine/renderer/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

using Bytes = std::vector<unsigned char>;

// Packs a 16-bit value low byte first, the byte order in which 16-bit outputs are compared.
Bytes word(unsigned value)
{
    return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
}

} // namespace

TEST(PixelFormat, TableHoldsTheTwelveUploadableFormats)
{
    const PixelFormatInfoMap& map = getPixelFormatInfoMap();
    // Twelve entries; compressed formats such as PVRTC4, ETC and ATC_RGB are left out.
    EXPECT_EQ(map.size(), 12u);
    EXPECT_EQ(map.count(PixelFormat::PVRTC4), 0u);
    EXPECT_EQ(map.count(PixelFormat::ETC), 0u);
    EXPECT_EQ(map.count(PixelFormat::ATC_RGB), 0u);

    // BGRA keeps GL_BGRA as its internal format; S3TC is marked without alpha.
    const PixelFormatInfo* bgra = findPixelFormatInfo(PixelFormat::BGRA8888);
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(bgra->internalFormat, 0x80E1u);
    EXPECT_EQ(bgra->format, 0x80E1u);
    EXPECT_EQ(bgra->type, 0x1401u);
    EXPECT_TRUE(bgra->alpha);

    const PixelFormatInfo* rgb565 = findPixelFormatInfo(PixelFormat::RGB565);
    ASSERT_NE(rgb565, nullptr);
    EXPECT_EQ(rgb565->internalFormat, 0x1907u);
    EXPECT_EQ(rgb565->type, 0x8363u);
    EXPECT_EQ(rgb565->bpp, 16);
    EXPECT_FALSE(rgb565->alpha);

    const PixelFormatInfo* ai88 = findPixelFormatInfo(PixelFormat::AI88);
    ASSERT_NE(ai88, nullptr);
    EXPECT_EQ(ai88->internalFormat, 0x190Au);
    EXPECT_TRUE(ai88->alpha);

    const PixelFormatInfo* dxt5 = findPixelFormatInfo(PixelFormat::S3TC_DXT5);
    ASSERT_NE(dxt5, nullptr);
    EXPECT_EQ(dxt5->internalFormat, 0x83F3u);
    EXPECT_EQ(dxt5->format, 0xFFFFFFFFu);
    EXPECT_TRUE(dxt5->compressed);
    EXPECT_FALSE(dxt5->alpha);
    EXPECT_EQ(dxt5->bpp, 8);
    // DXT1 has half of DXT5's bits per pixel, 4 against 8.
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::S3TC_DXT1)->bpp, 4);
}

TEST(PixelFormat, BitsPerPixel)
{
    // Formats with no table entry, including NONE, AUTO and ETC, report 0.
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::NONE), 0u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::AUTO), 0u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::ETC), 0u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::RGBA8888), 32u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::RGB888), 24u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::RGBA4444), 16u);
    EXPECT_EQ(bitsPerPixelForFormat(PixelFormat::A8), 8u);
}

TEST(PixelFormat, ConvertsEverySupportedPair)
{
    struct Case {
        PixelFormat from;
        PixelFormat to;
        Bytes in;
        Bytes expected;
    };
    // I8 200 and RGBA (255, 128, 0, 255) are the reference vectors; the
    // second pixel of each pair checks that every pixel is converted.
    const std::vector<Case> cases = {
        {PixelFormat::I8, PixelFormat::RGBA8888, {200, 7}, {200, 200, 200, 255, 7, 7, 7, 255}},
        {PixelFormat::I8, PixelFormat::RGB888, {200}, {200, 200, 200}},
        {PixelFormat::I8, PixelFormat::RGB565, {200}, word(0xCE59)},
        {PixelFormat::I8, PixelFormat::AI88, {200}, {200, 255}},
        {PixelFormat::I8, PixelFormat::RGBA4444, {200}, word(0xCCCF)},
        {PixelFormat::I8, PixelFormat::RGB5A1, {200}, word(0xCE73)},
        {PixelFormat::AI88, PixelFormat::RGBA8888, {200, 100}, {200, 200, 200, 100}},
        {PixelFormat::AI88, PixelFormat::RGB888, {200, 100}, {200, 200, 200}},
        {PixelFormat::AI88, PixelFormat::RGB565, {200, 100}, word(0xCE59)},
        {PixelFormat::AI88, PixelFormat::A8, {200, 100, 1, 2}, {100, 2}},
        {PixelFormat::AI88, PixelFormat::I8, {200, 100}, {200}},
        {PixelFormat::AI88, PixelFormat::RGBA4444, {200, 100}, word(0xCCC6)},
        {PixelFormat::AI88, PixelFormat::RGB5A1, {200, 128}, word(0xCE73)},
        {PixelFormat::AI88, PixelFormat::RGB5A1, {200, 127}, word(0xCE72)},
        {PixelFormat::RGB888, PixelFormat::RGBA8888, {1, 2, 3}, {1, 2, 3, 255}},
        {PixelFormat::RGB888, PixelFormat::RGB565, {255, 128, 0}, word(0xFC00)},
        {PixelFormat::RGB888, PixelFormat::I8, {255, 128, 0}, {151}},
        {PixelFormat::RGB888, PixelFormat::AI88, {255, 128, 0}, {151, 255}},
        {PixelFormat::RGB888, PixelFormat::RGBA4444, {255, 128, 0}, word(0xF80F)},
        {PixelFormat::RGB888, PixelFormat::RGB5A1, {255, 128, 0}, word(0xFC01)},
        {PixelFormat::RGBA8888, PixelFormat::RGB888, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {PixelFormat::RGBA8888, PixelFormat::RGB565, {255, 128, 0, 255}, word(0xFC00)},
        {PixelFormat::RGBA8888, PixelFormat::A8, {255, 128, 0, 9}, {9}},
        {PixelFormat::RGBA8888, PixelFormat::I8, {255, 128, 0, 255}, {151}},
        {PixelFormat::RGBA8888, PixelFormat::AI88, {255, 128, 0, 9}, {151, 9}},
        {PixelFormat::RGBA8888, PixelFormat::RGBA4444, {255, 128, 0, 255}, word(0xF80F)},
        {PixelFormat::RGBA8888, PixelFormat::RGB5A1, {255, 128, 0, 255}, word(0xFC01)},
        {PixelFormat::RGBA8888, PixelFormat::RGB5A1, {255, 128, 0, 127}, word(0xFC00)},
        // Only whole source pixels: the seventh byte is dropped.
        {PixelFormat::RGB888, PixelFormat::I8, {0, 0, 0, 255, 255, 255, 9}, {0, 255}},
        {PixelFormat::RGBA8888, PixelFormat::RGBA4444, {0x12, 0x34, 0x56, 0x78}, word(0x1357)},
    };
    // Worked numbers: I8 200 to RGB565 takes 200 >> 3 = 25 for red and blue and 200 >> 2 = 50 for
    // green, giving 25 << 11 | 50 << 5 | 25 = 0xCE59. RGBA4444 keeps each channel's high nibble,
    // 12, giving 0xCCC plus alpha 0xF; the 0x12, 0x34, 0x56, 0x78 case confirms truncation with
    // 0x1357. RGB5A1 sets its single alpha bit only from 128 up, so AI88 alpha 128 gives 0xCE73
    // and 127 gives 0xCE72.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to));
        // Output starts as null and -1 so that a call which writes nothing is caught.
        unsigned char* out = nullptr;
        int outLen = -1;
        const PixelFormat result =
            convertDataToFormat(c.in.data(), static_cast<int>(c.in.size()), c.from, c.to, &out, &outLen);
        EXPECT_EQ(result, c.to);
        // A converted result must be a separate buffer, and it is released with std::free, so the
        // converter must allocate it in a way free accepts.
        ASSERT_NE(out, c.in.data());
        EXPECT_EQ(Bytes(out, out + outLen), c.expected);
        std::free(out);
    }
}

TEST(PixelFormat, PairsOutsideTheTableReturnTheDataUnchanged)
{
    struct Case {
        PixelFormat from;
        PixelFormat to;
    };
    const std::vector<Case> cases = {
        {PixelFormat::RGB888, PixelFormat::A8},
        {PixelFormat::RGB888, PixelFormat::BGRA8888},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888},
        {PixelFormat::I8, PixelFormat::A8},
        {PixelFormat::RGB565, PixelFormat::RGBA8888},
        {PixelFormat::A8, PixelFormat::RGBA8888},
        {PixelFormat::RGBA4444, PixelFormat::RGBA8888},
        {PixelFormat::BGRA8888, PixelFormat::RGBA8888},
        {PixelFormat::S3TC_DXT1, PixelFormat::RGBA8888},
        {PixelFormat::RGB888, PixelFormat::RGB888},
        {PixelFormat::RGB888, PixelFormat::AUTO},
    };
    // Twelve bytes is a whole number of pixels for the 1-, 2-, 3- and 4-byte source formats
    // listed.
    const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to));
        unsigned char* out = nullptr;
        int outLen = -1;
        // Unhandled pairs, including identical formats and an AUTO target, return the source
        // format with the input pointer and length as passed.
        EXPECT_EQ(convertDataToFormat(in.data(), 12, c.from, c.to, &out, &outLen), c.from);
        EXPECT_EQ(out, in.data());
        EXPECT_EQ(outLen, 12);
    }
}
