/*
 * Checks atitcDecode on hand-built blocks. appendColourBlock packs an 8-byte colour block, and the
 * alpha kinds get an 8-byte alpha block in front of it. firstRow decodes one 4x4 block into RGBA
 * and returns its top row, so each test reads the indices 0..3 side by side. The kind argument
 * picks the layout: 1 for colour only, 3 for explicit alpha and 5 for interpolated alpha, as used
 * here. The last test decodes several sizes into a guard-filled buffer to see which pixels get
 * written.
 */
#include "engine/renderer/AtitcDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Writes colour 0, colour 1 and the 32 index bits little-endian, eight bytes in all, at the end of
// data.
void appendColourBlock(std::vector<uint8_t>& data, uint16_t c0, uint16_t c1, uint32_t indices)
{
    const uint8_t bytes[8] = {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8),
                              uint8_t(indices), uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
    data.insert(data.end(), bytes, bytes + 8);
}

// The first row of a block holds the indices 0, 1, 2, 3.
constexpr uint32_t kRowOfAllIndices = 0b11100100;
// The top bit of colour 0, which switches the block to the mode checked in the third test.
constexpr uint16_t kModeBit = 0x8000;

// Decodes block as a single 4x4 image. Block holds 8 bytes for kind 1 and 16 for the alpha kinds
// in these tests. The zero fill makes any unwritten byte read as 0.
std::array<Pixel, 4> firstRow(const std::vector<uint8_t>& block, int kind)
{
    std::vector<uint8_t> out(4 * 4 * 4, 0);
    atitcDecode(block.data(), out.data(), 4, 4, kind);
    std::array<Pixel, 4> row;
    for (int x = 0; x < 4; ++x)
        row[x] = {out[x * 4], out[x * 4 + 1], out[x * 4 + 2], out[x * 4 + 3]};
    return row;
}

} // namespace

TEST(AtitcDecoder, ExpandsBothColoursLowBitsFirst)
{
    struct Case {
        uint16_t c0;
        uint16_t c1;
        Pixel first;
        Pixel second;
    };
    // Index 0 shows colour 0 and index 3 colour 1. The low five bits land in byte 0 and the top
    // five-bit field in byte 2, each shifted left by 3, so 31 gives 248. Colour 1's six-bit field
    // at bits 5..10 gives 255 for 63 and 130 for 32. 0x0100 sets a middle bit of colour 0 and
    // gives 65.
    const Case cases[] = {
        {0x7C00, 0xF800, {0, 0, 248, 255}, {0, 0, 248, 255}},
        {0x001F, 0x001F, {248, 4, 0, 255}, {248, 0, 0, 255}}, // colour 0's middle field starts at bit 4
        {0x03F0, 0x07E0, {128, 255, 0, 255}, {0, 255, 0, 255}},
        {0x0100, 0x0400, {0, 65, 0, 255}, {0, 130, 0, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        appendColourBlock(block, c.c0, c.c1, kRowOfAllIndices);
        const std::array<Pixel, 4> row = firstRow(block, 1);
        EXPECT_EQ(row[0], c.first) << std::hex << c.c0;
        EXPECT_EQ(row[3], c.second) << std::hex << c.c1;
    }
}

TEST(AtitcDecoder, PlainModeInterpolatesBetweenTheColours)
{
    std::vector<uint8_t> block;
    // Colour 0 has 248 in byte 2 only and colour 1 has 248 in byte 0 only. Indices 1 and 2 step
    // between them, giving 81 and 162 here, with alpha 255 throughout.
    appendColourBlock(block, 0x7C00, 0x001F, kRowOfAllIndices);
    const std::array<Pixel, 4> row = firstRow(block, 1);
    EXPECT_EQ(row[0], (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(row[1], (Pixel{81, 0, 162, 255}));
    EXPECT_EQ(row[2], (Pixel{162, 0, 81, 255}));
    EXPECT_EQ(row[3], (Pixel{248, 0, 0, 255}));
}

TEST(AtitcDecoder, ModeBitGivesBlackFirstAndSubtractsAQuarterWithoutClamping)
{
    struct Case {
        uint16_t c0;
        uint16_t c1;
        Pixel second;
        Pixel third;
        Pixel fourth;
    };
    // Index 0 gives all four bytes 0, alpha included. Index 2 gives colour 0 and index 3 colour 1.
    // Index 1 is colour 0 minus a quarter of colour 1, for example 128 - 62 = 66.
    const Case cases[] = {
        // 128 - 248 / 4 in byte 2 only.
        {kModeBit | 0x4000, 0xF800, {0, 0, 66, 255}, {0, 0, 128, 255}, {0, 0, 248, 255}},
        // Byte 0 goes below zero (0 - 62) and borrows one from byte 2.
        {kModeBit | 0x4000, 0x001F, {194, 0, 127, 255}, {0, 0, 128, 255}, {248, 0, 0, 255}},
        // Byte 1 goes below zero on its own (4 - 63); byte 0 is untouched.
        {kModeBit | 0x0010, 0x07E0, {128, 197, 0, 255}, {128, 4, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        appendColourBlock(block, c.c0, c.c1, kRowOfAllIndices);
        const std::array<Pixel, 4> row = firstRow(block, 1);
        EXPECT_EQ(row[0], (Pixel{0, 0, 0, 0})) << std::hex << c.c0;
        EXPECT_EQ(row[1], c.second) << std::hex << c.c0;
        EXPECT_EQ(row[2], c.third) << std::hex << c.c0;
        EXPECT_EQ(row[3], c.fourth) << std::hex << c.c0;
    }
}

TEST(AtitcDecoder, AlphaKindsTakeTheAlphaBlock)
{
    // Explicit: nibbles 0x3, 0x7, 0xB, 0xF in the first row.
    std::vector<uint8_t> explicitBlock = {0x73, 0xFB, 0, 0, 0, 0, 0, 0};
    // Each nibble is scaled by 17, so 3, 7, 11 and 15 become 51, 119, 187 and 255. The colour
    // block follows the 8 alpha bytes and keeps the mode bit.
    appendColourBlock(explicitBlock, kModeBit | 0x4000, 0xF800, kRowOfAllIndices);
    const std::array<Pixel, 4> explicitRow = firstRow(explicitBlock, 3);
    EXPECT_EQ(explicitRow[0], (Pixel{0, 0, 0, 51})); // black, yet alpha from the block
    EXPECT_EQ(explicitRow[1][3], 119);
    EXPECT_EQ(explicitRow[2], (Pixel{0, 0, 128, 187}));
    EXPECT_EQ(explicitRow[3][3], 255);

    // Interpolated: a0 = 255, a1 = 0, first row indices 2, 3, 0, 1.
    std::vector<uint8_t> interpolatedBlock = {255, 0, 0b00011010, 0b00000010, 0, 0, 0, 0};
    // The 3-bit indices are read from byte 2 upward, low bits first: 010 and 011, then byte 2's
    // top 00 with byte 3's low 0, then 001. With a0 above a1, index 2 is 6/7 of 255 = 218.6 and
    // index 3 is 5/7 = 182.1, both truncated. Index 0 gives a0 and index 1 gives a1.
    appendColourBlock(interpolatedBlock, 0x7C00, 0x001F, kRowOfAllIndices);
    const std::array<Pixel, 4> interpolatedRow = firstRow(interpolatedBlock, 5);
    EXPECT_EQ(interpolatedRow[0], (Pixel{0, 0, 248, 218}));
    EXPECT_EQ(interpolatedRow[1][3], 182);
    EXPECT_EQ(interpolatedRow[2][3], 255);
    EXPECT_EQ(interpolatedRow[3], (Pixel{248, 0, 0, 0}));
}

TEST(AtitcDecoder, DecodesOnlyWholeBlocks)
{
    constexpr uint8_t kGuard = 0xCD;
    struct Case {
        int width;
        int height;
    };
    // 2x2 and 3x4 hold no whole 4x4 block, so nothing may be written. 6x8 has one whole column of
    // two blocks, so x = 4 and 5 stay untouched.
    const Case cases[] = {{2, 2}, {3, 4}, {6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Stored blocks cover the size rounded up to 4, so 6x8 is stored as 2x2 blocks, and the
        // decoder has to step past the partial one in each row.
        const int storedAcross = (c.width + 3) / 4;
        const int storedDown = (c.height + 3) / 4;
        std::vector<uint8_t> in;
        // Stored block i has colour 0 with byte 0 = i << 3.
        for (int i = 0; i < storedAcross * storedDown; ++i)
            appendColourBlock(in, uint16_t(i), 0, 0);
        std::vector<uint8_t> out(size_t(c.width) * c.height * 4, kGuard);
        atitcDecode(in.data(), out.data(), c.width, c.height, 1);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = out.data() + (size_t(y) * c.width + x) * 4;
                const Pixel pixel = {p[0], p[1], p[2], p[3]};
                if (x >= c.width / 4 * 4 || y >= c.height / 4 * 4) {
                    ASSERT_EQ(pixel, (Pixel{kGuard, kGuard, kGuard, kGuard})) << "pixel " << x << "," << y;
                    continue;
                }
                // Row-major index over the stored grid, which counts partial blocks: pixel (1, 5)
                // of 6x8 reads stored block (5 / 4) * 2 + 0 = 2.
                const int stored = (y / 4) * storedAcross + x / 4;
                ASSERT_EQ(pixel, (Pixel{uint8_t(stored << 3), 0, 0, 255})) << "pixel " << x << "," << y;
            }
        }
    }
}
