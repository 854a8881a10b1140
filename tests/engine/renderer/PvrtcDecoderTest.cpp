/*
 * Tests pvrtcDecompress, which expands 4bpp or 2bpp PVRTC data into RGBA8 pixels. Inputs are built
 * as blocks, each a modulation word followed by a colour word holding colours A and B, and pack
 * lays them out little-endian. decode runs the decoder into a buffer pre-filled with 0xCD. The
 * cases cover how colours expand to 8 bits, the modulation modes, the Morton order of stored
 * blocks, bilinear upscaling with wrapping, and that small levels write no byte past their own
 * pixels.
 */
#include "engine/renderer/PvrtcDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Bit 0 of the colour word; when set, modulation values are read in the alternate mode, which is
// punch-through at 4bpp and interpolated at 2bpp in the tests below.
constexpr uint32_t kModeFlag = 1;

// Colour word halves: B in the upper 16 bits, A in the lower (bit 0 is the mode flag).
uint32_t opaqueA(uint32_t r5, uint32_t g5, uint32_t b4) { return 0x8000 | r5 << 10 | g5 << 5 | b4 << 1; }
uint32_t translucentA(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b3) { return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1; }
// Bit 15 of A and bit 31 of B mark a colour as opaque; without that bit the top three bits are
// alpha and the colour channels have fewer bits.
uint32_t opaqueB(uint32_t r5, uint32_t g5, uint32_t b5) { return 0x80000000u | r5 << 26 | g5 << 21 | b5 << 16; }
uint32_t translucentB(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b4) { return a3 << 28 | r4 << 24 | g4 << 20 | b4 << 16; }

const uint32_t kBlackA = opaqueA(0, 0, 0);
const uint32_t kWhiteB = opaqueB(31, 31, 31);

struct Word {
    uint32_t modulation;
    uint32_t colour;
};

// Each block contributes its modulation word and then its colour word, each low byte first, for 8
// bytes per block.
std::vector<uint8_t> pack(const std::vector<Word>& words)
{
    std::vector<uint8_t> bytes;
    for (const Word& word : words)
        for (uint32_t half : {word.modulation, word.colour})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(half >> (8 * i)));
    return bytes;
}

struct Level {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Pixel at(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Level decode(const std::vector<Word>& words, bool is2bpp, int width, int height)
{
    const std::vector<uint8_t> in = pack(words);
    // The 0xCD fill shows up as a wrong value in any pixel the decoder leaves unwritten.
    Level level{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0xCD)};
    pvrtcDecompress(in.data(), is2bpp, width, height, level.pixels.data());
    return level;
}

// Blocks needed for a level (at least 2 x 2).
size_t blockCount(bool is2bpp, int width, int height)
{
    // 4bpp blocks are 4 x 4 pixels and 2bpp blocks 8 x 4, with at least 2 per axis: 16 x 8 needs 4
    // x 2 = 8 blocks at 4bpp and 2 x 2 = 4 at 2bpp.
    return size_t(std::max(2, width / (is2bpp ? 8 : 4))) * size_t(std::max(2, height / 4));
}

std::vector<Word> uniform(bool is2bpp, int width, int height, Word word)
{
    return std::vector<Word>(blockCount(is2bpp, width, height), word);
}

} // namespace

TEST(PvrtcDecoder, UniformBlocksGiveTheirColourAOrB)
{
    struct Case {
        uint32_t colour;
        Pixel a;
        Pixel b;
    };
    // Channel expansion: a 5-bit x becomes x << 3 | x >> 2 (green 16 gives 132, red 1 gives 8),
    // 4-bit channels scale by 17 (1 gives 17, 15 gives 255), and 3-bit alpha 3 gives 102 while 7
    // gives 238.
    const Case cases[] = {
        {opaqueB(0, 16, 31) | opaqueA(31, 0, 15), {255, 0, 255, 255}, {0, 132, 255, 255}},
        {translucentB(3, 1, 2, 15) | translucentA(7, 15, 0, 7), {255, 0, 255, 238}, {17, 34, 255, 102}},
        {translucentB(0, 0, 0, 0) | opaqueA(1, 2, 3), {8, 16, 51, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool is2bpp : {false, true}) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.colour << (is2bpp ? " 2bpp" : " 4bpp"));
            const Level a = decode(uniform(is2bpp, 16, 8, {0, c.colour}), is2bpp, 16, 8);
            // Modulation 0 selects colour A for every pixel and all-ones selects B.
            const Level b = decode(uniform(is2bpp, 16, 8, {0xFFFFFFFF, c.colour}), is2bpp, 16, 8);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 16; ++x) {
                    ASSERT_EQ(a.at(x, y), c.a) << x << "," << y;
                    ASSERT_EQ(b.at(x, y), c.b) << x << "," << y;
                }
            }
        }
    }
}

TEST(PvrtcDecoder, FourBitModulationLevelsAndPunchThrough)
{
    // The first row of every block holds the values 0, 1, 2, 3.
    const Word standard = {0b11100100, kWhiteB | kBlackA};
    const Word punchThrough = {0b11100100, kWhiteB | kBlackA | kModeFlag};
    // 2-bit values 1 and 2 blend A and B at 3/8 and 5/8: 255 * 3 / 8 rounds to 96 and 255 * 5 / 8
    // rounds to 159.
    const Level plain = decode(uniform(false, 8, 8, standard), false, 8, 8);
    EXPECT_EQ(plain.at(0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(plain.at(1, 0), (Pixel{96, 96, 96, 255}));    // 3/8
    EXPECT_EQ(plain.at(2, 0), (Pixel{159, 159, 159, 255})); // 5/8
    EXPECT_EQ(plain.at(3, 0), (Pixel{255, 255, 255, 255}));
    // In punch-through mode, value 1 is the even blend, 128, and value 2 keeps that colour with
    // alpha 0. x 4 to 7 is the first row of the second block, which holds the same values.
    const Level punched = decode(uniform(false, 8, 8, punchThrough), false, 8, 8);
    EXPECT_EQ(punched.at(4, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(punched.at(5, 0), (Pixel{128, 128, 128, 255}));
    EXPECT_EQ(punched.at(6, 0), (Pixel{128, 128, 128, 0}));
    EXPECT_EQ(punched.at(7, 0), (Pixel{255, 255, 255, 255}));
}

TEST(PvrtcDecoder, BlocksAreInMortonOrderYFirst)
{
    struct Case {
        int width;
        int height;
        int bx;
        int by;
        int stored;
    };
    const Case cases[] = {
        {16, 16, 0, 0, 0}, {16, 16, 1, 0, 2},  {16, 16, 0, 1, 1},  {16, 16, 1, 1, 3},
        {16, 16, 2, 0, 8}, {16, 16, 3, 2, 14}, {32, 8, 5, 1, 11},  {32, 8, 7, 0, 14},
        {32, 8, 2, 1, 5},  {8, 32, 1, 5, 11},  {8, 32, 0, 7, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " block " << c.bx << "," << c.by);
        // Stored block i has colour A with red i.
        std::vector<Word> words;
        // The stored index interleaves block coordinate bits, with y in bit 0 and x in bit 1, so
        // block (3, 2) gives 0b1110 = 14. Once one axis runs out, the other's remaining bits
        // follow: in the 8 x 2 grid of 32 x 8, block (5, 1) gives 0b1011 = 11.
        for (size_t i = 0; i < blockCount(false, c.width, c.height); ++i)
            words.push_back({0, opaqueA(uint32_t(i), 0, 0)});
        const Level level = decode(words, false, c.width, c.height);
        // A block's centre pixel shows its own colour alone.
        EXPECT_EQ(level.at(c.bx * 4 + 2, c.by * 4 + 2)[0], c.stored << 3 | c.stored >> 2);
    }
}

TEST(PvrtcDecoder, UpscalesBilinearlyAndWrapsAtTheEdges)
{
    // 2 x 2 blocks, only stored block 0 (top left) has a white colour A.
    for (bool is2bpp : {false, true}) {
        SCOPED_TRACE(is2bpp ? "2bpp" : "4bpp");
        const int width = is2bpp ? 16 : 8;
        std::vector<Word> words(4, {0, kBlackA});
        words[0] = {0, opaqueA(31, 31, 15)};
        const Level level = decode(words, is2bpp, width, 8);
        // Along the row and the column through the block's centre.
        const std::vector<uint8_t> across4 = {128, 191, 255, 191, 128, 64, 0, 64};
        const std::vector<uint8_t> across2 = {128, 159, 191, 223, 255, 223, 191, 159,
                                              128, 96,  64,  32,  0,   32,  64,  96};
        const std::vector<uint8_t>& across = is2bpp ? across2 : across4;
        // At 4bpp red peaks at the block centre x 2 and reaches 0 at x 6, the black neighbour's
        // centre. It is 128 at x 0 because the left edge wraps to the block on the far side. 2bpp
        // blocks are 8 wide, so the same ramp runs in steps of about 32 from x 4.
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(level.at(x, 2)[0], across[x]) << "x " << x;
        // Both modes use blocks 4 pixels high, so the vertical profile is the 4bpp one.
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(level.at(is2bpp ? 4 : 2, y)[0], across4[y]) << "y " << y;
    }
}

TEST(PvrtcDecoder, TwoBitDirectModulation)
{
    // Left half of each 8 x 4 block from B, right half from A.
    const Level level = decode(uniform(true, 16, 8, {0x0F0F0F0F, kWhiteB | kBlackA}), true, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(level.at(x, y)[0], x % 8 < 4 ? 255 : 0) << x << "," << y;
}

TEST(PvrtcDecoder, TwoBitInterpolatedModulationFillsBetweenStoredPixels)
{
    // Stored pixels of rows 0 and 2 take B, of rows 1 and 3 take A. The low
    // bits of the samples at (0, 0) and (4, 2) choose how the others fill in:
    // from all four neighbours, vertical ones or horizontal ones.
    struct Case {
        const char* name;
        uint32_t modulation;
        uint8_t betweenInEvenRow;
        uint8_t betweenInOddRow;
    };
    const Case cases[] = {
        {"all four", 0x00FF00FFu & ~1u, 128, 128},
        {"vertical", 0x00FF00FFu, 0, 255},
        {"horizontal", 0x00FF00FFu & ~(1u << 20), 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Level level = decode(uniform(true, 16, 8, {c.modulation, kWhiteB | kBlackA | kModeFlag}), true, 16, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool stored = (x + y) % 2 == 0;
                const bool evenRow = y % 2 == 0;
                // Under "all four", an in-between pixel averages two white and two black stored
                // neighbours into 128. Its vertical neighbours lie in rows of the other parity and
                // its horizontal ones in its own row, which gives the 0 and 255 cases.
                const uint8_t expected = stored ? (evenRow ? 255 : 0) : (evenRow ? c.betweenInEvenRow : c.betweenInOddRow);
                ASSERT_EQ(level.at(x, y)[0], expected) << x << "," << y;
            }
        }
    }
}

// Small levels still read a 2 x 2 block grid; every level writes exactly
// its own pixels. ASan checks the reads against the exact block count.
TEST(PvrtcDecoder, SmallAndOddLevelsStayInTheirBuffers)
{
    struct Case {
        bool is2bpp;
        int width;
        int height;
    };
    const Case cases[] = {
        {false, 1, 1}, {false, 2, 2}, {false, 4, 4}, {true, 1, 1}, {true, 4, 4}, {true, 8, 2},
        {false, 12, 4}, {true, 24, 12}, {false, 6, 10},
    };
    constexpr uint8_t kGuard = 0xCD;
    constexpr size_t kTail = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.is2bpp ? " 2bpp" : " 4bpp"));
        const std::vector<uint8_t> in = pack(uniform(c.is2bpp, c.width, c.height, {0, opaqueA(31, 0, 0)}));
        // A 16-byte tail of guard bytes past the level must survive, and the input holds exactly
        // blockCount blocks, so any read beyond it is caught.
        std::vector<uint8_t> out(size_t(c.width) * c.height * 4 + kTail, kGuard);
        pvrtcDecompress(in.data(), c.is2bpp, c.width, c.height, out.data());
        for (size_t i = 0; i < out.size(); ++i) {
            if (i >= size_t(c.width) * c.height * 4)
                ASSERT_EQ(out[i], kGuard) << "byte " << i;
            else
                ASSERT_EQ(out[i], (i % 4 == 1 || i % 4 == 2) ? 0 : 255) << "byte " << i;
        }
    }
}
