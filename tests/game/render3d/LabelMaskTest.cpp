#include "game/render3d/LabelMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Whether pixel (x, y) is taken.
bool Taken(const LabelMask& mask, int32_t x, int32_t y)
{
    const int64_t bit = x + static_cast<int64_t>(y) * mask.GetWidth();
    return (mask.GetBytes()[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1;
}

int CountTaken(const LabelMask& mask)
{
    int count = 0;
    for (int32_t y = 0; y < mask.GetHeight(); ++y) {
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            count += Taken(mask, x, y) ? 1 : 0;
    }
    return count;
}

TEST(LabelMask, AllocatesABitPerPixelAndEightSpareBytes)
{
    LabelMask mask;
    const struct {
        int32_t width;
        int32_t height;
        size_t bytes;
    } cases[] = {{1024, 768, 98312}, {33, 3, 20}, {0, 0, 8}, {-4, 10, 8}};
    for (const auto& c : cases) {
        mask.Allocate(c.width, c.height);
        EXPECT_EQ(mask.GetBytes().size(), c.bytes) << c.width << "x" << c.height;
    }
    LabelMask unallocated;
    LabelRect rect{0, 0, 5, 5};
    EXPECT_FALSE(unallocated.TryReserve(rect));
}

TEST(LabelMask, ClampsAndClipsTheRectangleItReserves)
{
    LabelMask mask;
    mask.Allocate(40, 20);
    LabelRect left{-5, 2, 10, 3};
    ASSERT_TRUE(mask.TryReserve(left));
    // Moved to 0, not shortened.
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.width, 10);
    EXPECT_TRUE(Taken(mask, 0, 2));
    EXPECT_TRUE(Taken(mask, 9, 4));
    EXPECT_FALSE(Taken(mask, 10, 2));
    EXPECT_EQ(CountTaken(mask), 30);

    LabelRect corner{35, 18, 100, 100};
    ASSERT_TRUE(mask.TryReserve(corner));
    EXPECT_EQ(corner.width, 5);
    EXPECT_EQ(corner.height, 2);
    EXPECT_TRUE(Taken(mask, 39, 19));

    // Starting at the mask's width or height fails.
    for (LabelRect outside : {LabelRect{40, 0, 5, 5}, LabelRect{0, 20, 5, 5}, LabelRect{100, -3, 1, 1}}) {
        EXPECT_FALSE(mask.TryReserve(outside));
        EXPECT_GE(outside.y, 0);
    }
    EXPECT_EQ(CountTaken(mask), 40);
}

TEST(LabelMask, AnOverlappingRectangleFailsAndMarksNothing)
{
    LabelMask mask;
    mask.Allocate(64, 16);
    LabelRect first{10, 4, 20, 4};
    ASSERT_TRUE(mask.TryReserve(first));
    const std::vector<uint8_t> before = mask.GetBytes();
    // Overlapping by one pixel at either end, or wholly inside.
    for (LabelRect second : {LabelRect{29, 7, 20, 5}, LabelRect{0, 0, 11, 5}, LabelRect{12, 5, 2, 2}}) {
        EXPECT_FALSE(mask.TryReserve(second));
        EXPECT_EQ(mask.GetBytes(), before);
    }
    LabelRect beside{30, 4, 20, 4};
    EXPECT_TRUE(mask.TryReserve(beside));
    mask.Clear();
    EXPECT_EQ(CountTaken(mask), 0);
    EXPECT_TRUE(mask.TryReserve(first));
}

TEST(LabelMask, WholeBytesAndSingleBitsAgreeAcrossByteBoundaries)
{
    // Rows of 21 pixels put each row's bytes at a different offset; every
    // rectangle is checked pixel by pixel against the one before it.
    const int32_t width = 21;
    const int32_t height = 6;
    for (int32_t x = 0; x < 12; ++x) {
        for (int32_t w = 1; w <= 17; w += 4) {
            LabelMask mask;
            mask.Allocate(width, height);
            LabelRect rect{x, 1, w, 3};
            ASSERT_TRUE(mask.TryReserve(rect));
            int32_t expectedWidth = std::min(w, width - x);
            EXPECT_EQ(CountTaken(mask), expectedWidth * 3) << x << " " << w;
            for (int32_t py = 0; py < height; ++py) {
                for (int32_t px = 0; px < width; ++px) {
                    const bool inside = px >= x && px < x + expectedWidth && py >= 1 && py < 4;
                    ASSERT_EQ(Taken(mask, px, py), inside) << x << " " << w << " at " << px << "," << py;
                }
            }
            // Any one pixel inside, reserved alone, is found taken; the
            // pixels just beside the rectangle are free.
            for (int32_t px = x; px < x + expectedWidth; ++px) {
                LabelRect one{px, 2, 1, 1};
                EXPECT_FALSE(mask.TryReserve(one)) << px;
            }
            if (x > 0) {
                LabelRect before{x - 1, 1, 1, 3};
                EXPECT_TRUE(mask.TryReserve(before));
            }
            if (x + expectedWidth < width) {
                LabelRect after{x + expectedWidth, 1, 1, 3};
                EXPECT_TRUE(mask.TryReserve(after));
            }
        }
    }

    // The other way round: one taken pixel stops a wide rectangle, whether
    // the pixel falls in a byte tested whole or in a bit run.
    for (int32_t taken = 0; taken < 32; ++taken) {
        for (int32_t x : {0, 3, 8}) {
            LabelMask mask;
            mask.Allocate(32, 2);
            LabelRect pixel{taken, 1, 1, 1};
            ASSERT_TRUE(mask.TryReserve(pixel));
            LabelRect wide{x, 0, 32, 2};
            EXPECT_EQ(mask.TryReserve(wide), taken < x) << taken << " from " << x;
        }
    }
}

} // namespace
