#include "game/screens/ColorLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 4>;

// A picture whose every pixel tells where it was: red its column, green its
// row, alpha 255 (or the given alpha).
StencilPicture Numbered(int width, int height, uint8_t alpha = 255)
{
    StencilPicture picture;
    picture.width = width;
    picture.height = height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            picture.pixels.insert(picture.pixels.end(),
                                  {static_cast<uint8_t>(column), static_cast<uint8_t>(row), 9, alpha});
        }
    }
    return picture;
}

Pixel At(const StencilPicture& picture, int row, int column)
{
    const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(picture.width) + static_cast<size_t>(column)) * 4;
    return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2], picture.pixels[at + 3]};
}

// The layer pixel at a layer column and a stored row.
Pixel LayerAt(const std::vector<uint8_t>& layer, int storedRow, int column)
{
    const size_t at = (static_cast<size_t>(storedRow) * kColorLayerSide + static_cast<size_t>(column)) * 4;
    return {layer[at], layer[at + 1], layer[at + 2], layer[at + 3]};
}

ColorSlot Slot(int16_t x, int16_t y, uint8_t red, uint8_t green, uint8_t blue)
{
    ColorSlot slot;
    slot.stencil = 1;
    slot.x = x;
    slot.y = y;
    slot.red = red;
    slot.green = green;
    slot.blue = blue;
    return slot;
}

std::vector<uint8_t> BlankLayer()
{
    return std::vector<uint8_t>(kColorLayerBytes, 0);
}

} // namespace

TEST(ColorLayer, AStencilOverUntouchedPixelsTakesTheSlotColourAndItsOwnAlpha)
{
    std::vector<uint8_t> layer = BlankLayer();
    BlendStencil(layer, Numbered(4, 4, 77), Slot(10, 20, 200, 100, 50));
    // Stencil row 0 lands on stored row 255 - y; its own colour is not used.
    EXPECT_EQ(LayerAt(layer, 255 - 20, 10), (Pixel{200, 100, 50, 77}));
    EXPECT_EQ(LayerAt(layer, 255 - 23, 13), (Pixel{200, 100, 50, 77}));
    EXPECT_EQ(LayerAt(layer, 255 - 24, 10), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(LayerAt(layer, 255 - 20, 14), (Pixel{0, 0, 0, 0}));
}

TEST(ColorLayer, TheRunsOfVisiblePixelsDrawWhatTheWholePictureDraws)
{
    // A ring: two runs on its middle rows, one on its top and bottom.
    StencilPicture ring = Numbered(5, 5, 200);
    ring.pixels[(2 * 5 + 2) * 4 + 3] = 0;
    ring.pixels[(0 * 5 + 4) * 4 + 3] = 0;
    const std::vector<StencilRun> runs = FindStencilRuns(ring);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].end, 4);
    EXPECT_EQ(runs[2].first, 0);
    EXPECT_EQ(runs[2].end, 2);
    EXPECT_EQ(runs[3].first, 3);
    std::vector<uint8_t> whole = BlankLayer();
    std::vector<uint8_t> byRuns = BlankLayer();
    for (int16_t x : {-3, 100, 253}) {
        BlendStencil(whole, ring, Slot(x, 7, 10, 20, 30));
        BlendStencil(byRuns, TurnStencil(ring, 0), Slot(x, 7, 10, 20, 30));
        BlendStencil(whole, ring, Slot(x, 9, 90, 80, 70));
        BlendStencil(byRuns, TurnStencil(ring, 0), Slot(x, 9, 90, 80, 70));
    }
    EXPECT_EQ(whole, byRuns);
}

TEST(ColorLayer, ASecondStencilMixesOverTheFirstByItsAlpha)
{
    std::vector<uint8_t> layer = BlankLayer();
    BlendStencil(layer, Numbered(2, 2, 255), Slot(0, 0, 200, 100, 50));
    BlendStencil(layer, Numbered(2, 2, 128), Slot(0, 0, 0, 0, 255));
    // a = 128 / 255: red 200 (1 - a) = 99.6, green 49.8, blue 24.9 + 128
    // = 152.9, alpha (1 - a) + a a = 0.7500 of 255 = 191.2; each cut.
    EXPECT_EQ(LayerAt(layer, 255, 0), (Pixel{99, 49, 152, 191}));
    // A transparent stencil pixel leaves the layer alone.
    BlendStencil(layer, Numbered(2, 2, 0), Slot(0, 0, 1, 2, 3));
    EXPECT_EQ(LayerAt(layer, 255, 1), (Pixel{99, 49, 152, 191}));
}

TEST(ColorLayer, ThePositionRuleAndTheLayerEdges)
{
    struct Case {
        const char* name;
        int16_t x, y;
        int width, height;
        int16_t placedX, placedY;
        // The first and last layer column drawn on the stencil's row 0 and
        // the stencil column they come from; -1 when nothing is drawn.
        int firstColumn, lastColumn, fromColumn;
    };
    const Case cases[] = {
        {"inside", 5, 0, 32, 32, 5, 0, 5, 36, 0},
        {"cut on the left", -10, 0, 32, 32, -10, 0, 0, 21, 10},
        {"wholly left, pulled back", -40, 0, 32, 32, -32, 0, -1, -1, 0},
        {"cut on the right", 240, 0, 32, 32, 240, 0, 240, 255, 0},
        {"past the right", 300, 0, 32, 32, 256, 0, -1, -1, 0},
        {"wholly above, pulled back", 0, -100, 16, 8, 0, -8, -1, -1, 0},
        {"below", 0, 400, 16, 8, 0, 256, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorSlot slot = Slot(c.x, c.y, 10, 20, 30);
        PlaceStencil(slot, c.width, c.height);
        EXPECT_EQ(slot.x, c.placedX);
        EXPECT_EQ(slot.y, c.placedY);
        std::vector<uint8_t> layer = BlankLayer();
        BlendStencil(layer, Numbered(c.width, c.height), slot);
        int first = -1;
        int last = -1;
        if (slot.y >= 0 && slot.y < kColorLayerSide) {
            for (int column = 0; column < kColorLayerSide; ++column) {
                if (LayerAt(layer, 255 - slot.y, column)[3] != 0) {
                    first = first < 0 ? column : first;
                    last = column;
                }
            }
        }
        EXPECT_EQ(first, c.firstColumn);
        EXPECT_EQ(last, c.lastColumn);
        if (first >= 0) {
            EXPECT_EQ(first - slot.x, c.fromColumn);
        }
    }
}

TEST(ColorLayer, QuarterTurnsOfSquareAndOblongStencils)
{
    // One turn: the new pixel at row r, column c is the old one at row
    // N-1-c, column r.
    const StencilPicture square = Numbered(3, 3);
    const StencilPicture once = TurnStencil(square, 1);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(At(once, r, c), At(square, 3 - 1 - c, r)) << r << " " << c;
    }

    // An oblong picture swaps its sides with every turn, by the same rule.
    const StencilPicture oblong = Numbered(5, 2);
    const StencilPicture turned = TurnStencil(oblong, 1);
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(At(turned, r, c), At(oblong, 2 - 1 - c, r)) << r << " " << c;
    }
    for (const StencilPicture* picture : {&square, &oblong}) {
        const StencilPicture four = TurnStencil(*picture, 4);
        EXPECT_EQ(four.pixels, picture->pixels);
        StencilPicture stepped = *picture;
        for (int i = 0; i < 4; ++i)
            stepped = TurnStencil(stepped, 1);
        EXPECT_EQ(stepped.pixels, picture->pixels);
        EXPECT_EQ(stepped.width, picture->width);
    }
    // A picture whose pixels do not cover its size turns into nothing.
    StencilPicture short_ = Numbered(4, 4);
    short_.pixels.resize(10);
    EXPECT_TRUE(TurnStencil(short_, 1).pixels.empty());
}

// Under the address sanitizer: no turn and no position reads or writes
// outside the stencil or the layer.
TEST(ColorLayer, EveryTurnAndEdgePositionStaysInside)
{
    const int16_t positions[] = {-300, -65, -64, -33, -32, -31, -1, 0, 1, 224, 255, 256, 1000};
    // One layer for every case: what matters is that nothing lands outside.
    std::vector<uint8_t> layer = BlankLayer();
    for (const auto& [width, height] : {std::pair{32, 32}, std::pair{48, 16}, std::pair{64, 64}, std::pair{1, 256}}) {
        // Only the border is opaque: a write past the layer's or the
        // stencil's edge starts there, and the rest keeps the case fast.
        StencilPicture picture = Numbered(width, height, 0);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                if (row == 0 || column == 0 || row == height - 1 || column == width - 1)
                    picture.pixels[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4 + 3] = 255;
            }
        }
        for (int turns = 0; turns < 4; ++turns) {
            const StencilPicture turned = TurnStencil(picture, turns);
            ASSERT_EQ(turned.pixels.size(), picture.pixels.size());
            for (int16_t x : positions) {
                for (int16_t y : positions) {
                    ColorSlot slot = Slot(x, y, 1, 2, 3);
                    PlaceStencil(slot, turned.width, turned.height);
                    ASSERT_GE(slot.x, -turned.width);
                    ASSERT_LE(slot.x, kColorLayerSide);
                    BlendStencil(layer, turned, slot);
                }
            }
        }
    }
}

TEST(ColorLayer, TheTintKeepsTheAlphaAndTakesTheSlotColour)
{
    const std::vector<uint8_t> tinted = TintStencil(Numbered(2, 1, 40), Slot(0, 0, 7, 8, 9));
    EXPECT_EQ(tinted, (std::vector<uint8_t>{7, 8, 9, 40, 7, 8, 9, 40}));
}
