/*
 * Tests s3tcDecode on hand-built blocks: colour expansion, kind 1's four- and three-colour modes,
 * kind 3's four-bit alpha, kind 5's alpha tables, and which pixels get written when a size is not
 * whole blocks. The helpers pack block bytes least significant first, decode into a zeroed RGBA
 * buffer of width x height x 4 bytes, and read single pixels back.
 */
#include "engine/renderer/S3tcDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Packs an 8-byte colour block: the two 565 colours low byte first, then the index word at two
// bits per pixel, pixel 0 in the lowest bits.
void appendS3tcColourBlock(std::vector<uint8_t>& data, uint16_t c0, uint16_t c1, uint32_t indices)
{
    const uint8_t bytes[8] = {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8),
                              uint8_t(indices), uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
    data.insert(data.end(), bytes, bytes + 8);
}

// Writes the low bytes of value, least significant first; kind 5 uses 6 bytes for its 48 index
// bits.
void appendLittleEndian(std::vector<uint8_t>& data, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.push_back(uint8_t(value >> (8 * i)));
}

// The first row of a block holds the indices 0, 1, 2, 3.
constexpr uint32_t kS3tcRowOfAllIndices = 0b11100100;

std::vector<uint8_t> decode(const std::vector<uint8_t>& in, int width, int height, int kind)
{
    // Starts at zero, so pixels the decoder does not write read as 0.
    std::vector<uint8_t> out(size_t(width) * height * 4, 0);
    s3tcDecode(in.data(), out.data(), width, height, kind);
    return out;
}

Pixel pixelAt(const std::vector<uint8_t>& out, int width, int x, int y)
{
    // Pixels are row-major, 4 bytes each.
    const uint8_t* p = out.data() + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(S3tcDecoder, ExpandsColoursShiftingFiveBitChannelsAndReplicatingSixBit)
{
    struct Case {
        uint16_t colour;
        Pixel expected;
    };
    // A five-bit 31 only shifts to 248, while six-bit green copies its top bits down: 0x0400 has
    // green 32, so 32 << 2 = 128 plus 32 >> 4 = 2 gives 130.
    const Case cases[] = {
        {0xF800, {248, 0, 0, 255}},   {0x07E0, {0, 255, 0, 255}},   {0x001F, {0, 0, 248, 255}},
        {0x0020, {0, 4, 0, 255}},     {0x0400, {0, 130, 0, 255}},   {0x0841, {8, 8, 8, 255}},
        {0xFFFF, {248, 255, 248, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        // With every index 0, each of the 16 pixels takes colour 0, the colour under test.
        appendS3tcColourBlock(block, c.colour, 0, 0);
        const std::vector<uint8_t> out = decode(block, 4, 4, 1);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4), c.expected) << std::hex << c.colour << " pixel " << i;
    }
}

TEST(S3tcDecoder, Dxt1GreaterFirstColourInterpolatesFourColours)
{
    std::vector<uint8_t> block;
    // 0xF800 is above 0x001F, which selects four colours. Row 0 takes indices 0 to 3, so it shows
    // red, blue and the two thirds between them.
    appendS3tcColourBlock(block, 0xF800, 0x001F, kS3tcRowOfAllIndices);
    const std::vector<uint8_t> out = decode(block, 4, 4, 1);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Pixel{162, 0, 81, 255})); // (2 x 248) x 21 >> 6
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Pixel{81, 0, 162, 255}));
    // Row 1 has zero index bits, so it shows colour 0.
    EXPECT_EQ(pixelAt(out, 4, 0, 1), (Pixel{248, 0, 0, 255}));
}

TEST(S3tcDecoder, Dxt1OtherwiseUsesThreeColoursAndTransparentBlack)
{
    struct Case {
        uint16_t c0;
        uint16_t c1;
        Pixel third;
    };
    // For 0x001F and 0xF800 the third colour's blue and red are each (248 + 0) / 2 = 124. Equal
    // colours average to the colour itself.
    const Case cases[] = {
        {0x07E0, 0x07E0, {0, 255, 0, 255}},  // equal colours
        {0x001F, 0xF800, {124, 0, 124, 255}}, // smaller first colour: plain average
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        appendS3tcColourBlock(block, c.c0, c.c1, kS3tcRowOfAllIndices);
        const std::vector<uint8_t> out = decode(block, 4, 4, 1);
        EXPECT_EQ(pixelAt(out, 4, 2, 0), c.third);
        EXPECT_EQ(pixelAt(out, 4, 3, 0), (Pixel{0, 0, 0, 0}));
        // Only index 3 is transparent; the other pixels keep alpha 255.
        EXPECT_EQ(pixelAt(out, 4, 0, 1)[3], 255);
    }
}

TEST(S3tcDecoder, Dxt3TakesFourBitAlphaAndAlwaysFourColours)
{
    std::vector<uint8_t> block;
    appendLittleEndian(block, 0xFEDCBA9876543210ull, 8); // pixel i has alpha nibble i
    // In kind 1, 0x001F below 0xF800 would mean three colours. Here pixels 2 and 3 still take the
    // two thirds, with index 2 nearer colour 0, blue: 496 x 21 >> 6 = 162.
    appendS3tcColourBlock(block, 0x001F, 0xF800, kS3tcRowOfAllIndices);
    const std::vector<uint8_t> out = decode(block, 4, 4, 3);
    // A nibble n expands to n x 17, so 15 gives 255 and 2 gives 34.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4)[3], i * 17) << "pixel " << i;
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Pixel{81, 0, 162, 34}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Pixel{162, 0, 81, 51}));
}

TEST(S3tcDecoder, Dxt5AlphaTables)
{
    struct Case {
        uint8_t a0;
        uint8_t a1;
        std::array<uint8_t, 8> expected; // by index
    };
    // With a0 > a1, index k from 2 to 7 is ((8 - k) a0 + (k - 1) a1) / 7, truncated in these
    // values, so 6 x 255 / 7 gives 218. Otherwise indices 2 to 5 are ((6 - k) a0 + (k - 1) a1) /
    // 5, so (4 x 10 + 20) / 5 = 12, and indices 6 and 7 are 0 and 255.
    const Case cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 100, 100}}, // equal end points: eight-value table
        {10, 20, {10, 20, 12, 14, 16, 18, 0, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = {c.a0, c.a1};
        // Pixels 0-7 take indices 0-7, pixels 8-15 take 7-0.
        uint64_t indices = 0;
        // Three bits per pixel with pixel 0 lowest: 16 x 3 = 48 bits fill the six bytes after the
        // two end points.
        for (int i = 0; i < 16; ++i)
            indices |= uint64_t(i < 8 ? i : 15 - i) << (3 * i);
        appendLittleEndian(block, indices, 6);
        // Index 0 everywhere gives colour 0, 0x001F, whose red is 0.
        appendS3tcColourBlock(block, 0x001F, 0xF800, 0);
        const std::vector<uint8_t> out = decode(block, 4, 4, 5);
        for (int i = 0; i < 16; ++i) {
            const int index = i < 8 ? i : 15 - i;
            EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4)[3], c.expected[index])
                << "a0 " << int(c.a0) << " a1 " << int(c.a1) << " index " << index;
        }
        EXPECT_EQ(pixelAt(out, 4, 0, 0)[0], 0); // colour 0 of a four-colour block
    }
}

// Only whole 4 x 4 blocks are written; the data's partial blocks are stepped
// over, so each block row starts at the right block.
TEST(S3tcDecoder, DecodesOnlyWholeBlocks)
{
    // Pixels the decoder leaves alone keep this byte, which the opaque decoded pixels never have
    // as alpha.
    constexpr uint8_t kGuard = 0xCD;
    const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0841, 0x8410};
    struct Case {
        int width;
        int height;
        int kind;
    };
    // Kind 2 is none of 1, 3 or 5, so nothing of its 8 x 8 image is written; sizes below 4 leave
    // every pixel untouched.
    const Case cases[] = {
        {2, 2, 1}, {1, 1, 1}, {3, 8, 3}, {8, 3, 5}, {6, 6, 1}, {6, 8, 1}, {7, 9, 3}, {8, 8, 5}, {8, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " kind " << c.kind);
        // Rounding up gives the blocks the data stores. Width 7 stores 2 blocks across but only
        // the first is whole, so the second's bytes must be skipped for the next block row to
        // start right.
        const int storedAcross = (c.width + 3) / 4;
        const int storedDown = (c.height + 3) / 4;
        std::vector<uint8_t> in;
        for (int i = 0; i < storedAcross * storedDown; ++i) {
            if (c.kind != 1)
                appendLittleEndian(in, 0xFFFFFFFFFFFFFFFFull, 8); // opaque in both alpha kinds
            // Blocks cycle through six colours, so a block read from the wrong place shows up as a
            // wrong colour.
            appendS3tcColourBlock(in, colours[i % 6], 0, 0);
        }
        std::vector<uint8_t> out(size_t(c.width) * c.height * 4, kGuard);
        s3tcDecode(in.data(), out.data(), c.width, c.height, c.kind);
        const bool knownKind = c.kind == 1 || c.kind == 3 || c.kind == 5;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // width / 4 * 4 is the span covered by whole blocks: 7 gives 4 and 9 gives 8.
                const bool inWholeBlock = knownKind && x < c.width / 4 * 4 && y < c.height / 4 * 4;
                const Pixel pixel = pixelAt(out, c.width, x, y);
                if (!inWholeBlock) {
                    ASSERT_EQ(pixel, (Pixel{kGuard, kGuard, kGuard, kGuard})) << "pixel " << x << "," << y;
                    continue;
                }
                std::vector<uint8_t> single;
                // The expected pixel is this block's colour decoded alone, found at its stored
                // position (y / 4) x storedAcross + x / 4.
                appendS3tcColourBlock(single, colours[((y / 4) * storedAcross + x / 4) % 6], 0, 0);
                ASSERT_EQ(pixel, pixelAt(decode(single, 4, 4, 1), 4, 0, 0)) << "pixel " << x << "," << y;
            }
        }
    }
}
