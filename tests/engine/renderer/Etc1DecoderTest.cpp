#include "engine/renderer/Etc1Decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

namespace {

struct PixelCase {
    int x;
    int y;
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

using Block = std::array<uint8_t, 8>;

void expectPixels(const Block& block, const std::vector<PixelCase>& cases)
{
    uint8_t out[48];
    etc1DecodeBlock(block.data(), out);
    for (const PixelCase& c : cases) {
        const uint8_t* p = out + (c.y * 4 + c.x) * 3;
        EXPECT_EQ(p[0], c.r) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.g) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(p[2], c.b) << "pixel " << c.x << "," << c.y;
    }
}

} // namespace

TEST(Etc1Decoder, IndividualModeSideBySideSubBlocks)
{
    // Bases 8/0/15 and 4/15/0 (nibbles), tables 0 and 7, no flip.
    // Index MSBs 0xA5C3, LSBs 0x0FF0, counted down the columns.
    const Block block = {0x84, 0x0F, 0xF0, 0x1C, 0xA5, 0xC3, 0x0F, 0xF0};
    expectPixels(block, {
                            {0, 0, 134, 0, 253},   // index 2: -2, green clamped at 0
                            {1, 2, 128, 0, 247},   // index 3: -8
                            {3, 0, 115, 255, 47},  // index 0: +47
                            {2, 1, 251, 255, 183}, // index 1: +183, green clamped at 255
                            {2, 3, 251, 255, 183},
                            {3, 3, 21, 208, 0},    // index 2: -47, blue clamped at 0
                        });
}

TEST(Etc1Decoder, DifferentialModeStackedSubBlocks)
{
    // Bases 31/0/16 with deltas -4/+3/-1 (5-bit, replicated), tables 3 and 1,
    // flipped. Index MSBs 0x00FF, LSBs 0xF0F0.
    const Block block = {0xFC, 0x03, 0x87, 0x67, 0x00, 0xFF, 0xF0, 0xF0};
    expectPixels(block, {
                            {0, 0, 242, 0, 119},  // top: 255/0/132, -13
                            {1, 1, 213, 0, 90},   // -42
                            {3, 1, 255, 42, 174}, // +42, red clamped
                            {2, 2, 227, 29, 128}, // bottom: 222/24/123, +5
                            {3, 3, 239, 41, 140}, // +17
                            {0, 3, 217, 19, 118}, // -5
                        });
}

// Every size writes exactly its own pixels, at the stride, from the right
// blocks, and leaves the rest of the buffer alone.
TEST(Etc1Decoder, WritesExactlyTheImagePixels)
{
    struct SizeCase {
        unsigned width;
        unsigned height;
        unsigned stride;
    };
    const SizeCase cases[] = {
        {5, 3, 15}, {5, 3, 20}, {4, 4, 12}, {8, 5, 27}, {1, 1, 3}, {7, 9, 21}, {0, 3, 0}, {3, 0, 9},
    };
    constexpr uint8_t kGuard = 0xCD;
    constexpr size_t kTail = 16;
    std::mt19937 random(7);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stride " << c.stride);
        const unsigned across = (c.width + 3) / 4;
        const unsigned down = (c.height + 3) / 4;
        std::vector<uint8_t> in(size_t(across) * down * 8);
        for (uint8_t& byte : in)
            byte = uint8_t(random());
        std::vector<uint8_t> out(size_t(c.height) * c.stride + kTail, kGuard);

        EXPECT_EQ(etc1DecodeImage(in.data(), out.data(), c.width, c.height, c.stride), 0);

        for (size_t offset = 0; offset < out.size(); ++offset) {
            const size_t y = offset / (c.stride ? c.stride : 1);
            const size_t x = (offset % (c.stride ? c.stride : 1)) / 3;
            if (c.stride == 0 || y >= c.height || x >= c.width) {
                ASSERT_EQ(out[offset], kGuard) << "byte " << offset << " outside the image was written";
                continue;
            }
            uint8_t block[48];
            etc1DecodeBlock(in.data() + ((y / 4) * across + x / 4) * 8, block);
            ASSERT_EQ(out[offset], block[((y % 4) * 4 + x % 4) * 3 + offset % c.stride % 3])
                << "pixel " << x << "," << y;
        }
    }
}
