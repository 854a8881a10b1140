#include "game/model/PartCanvas.h"

#include "tests/game/model/NumberedPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using object_model_testing::NumberedPicture;
using object_model_testing::TintedTurnedPart;

std::array<uint8_t, 4> PixelAt(const PartCanvas& canvas, int column, int row)
{
    const uint8_t* p = &canvas.GetPixels()[(static_cast<size_t>(row) * PartCanvas::kSize + column) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(PartCanvas, ATurnedTintedMaskLandsBottomUpAndBlendsOverTheLast)
{
    const std::vector<uint8_t> picture = NumberedPicture();
    PartCanvas canvas;
    const ModelPart part = TintedTurnedPart();
    ASSERT_TRUE(canvas.Apply(part, picture.data(), 4, 4));

    // One turn puts the picture's (x, y) at (3 - y, x); row k of the part
    // lands on canvas row 255 - (20 + k).
    struct Case {
        int column;
        int row;
        std::array<uint8_t, 4> rgba;
    };
    const Case cases[] = {
        {10, 235, {200, 100, 50, 195}}, // from (0, 3)
        {13, 235, {200, 100, 50, 15}},  // from (0, 0)
        {10, 232, {200, 100, 50, 240}}, // from (3, 3)
        {12, 234, {200, 100, 50, 90}},  // from (1, 1)
        {14, 235, {0, 0, 0, 0}},
        {10, 231, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(canvas, c.column, c.row), c.rgba) << c.column << " " << c.row;

    // A second part over the first blends by its alpha (15 at that pixel).
    ModelPart blue;
    blue.blue = 255;
    blue.x = 10;
    blue.y = 20;
    ASSERT_TRUE(canvas.Apply(blue, picture.data(), 4, 4));
    EXPECT_EQ(PixelAt(canvas, 10, 235), (std::array<uint8_t, 4>{188, 94, 62, 184}));

    // Offsets beyond the canvas clip; a picture that is not square is
    // skipped whole.
    ModelPart far = part;
    far.x = 254;
    far.y = -3;
    ASSERT_TRUE(canvas.Apply(far, picture.data(), 4, 4));
    // Canvas row 255 is part row 3, column 255 part column 1: from (3, 2).
    EXPECT_EQ(PixelAt(canvas, 255, 255)[3], 15 * (1 + 3 + 4 * 2));
    const std::vector<uint8_t> before = canvas.GetPixels();
    EXPECT_FALSE(canvas.Apply(part, picture.data(), 4, 2));
    EXPECT_EQ(canvas.GetPixels(), before);
}

TEST(PartCanvas, PictureNamesCarryTheVariantBeyondTheFirst)
{
    EXPECT_EQ(PartCanvas::PictureName("hull", 1), "hull");
    EXPECT_EQ(PartCanvas::PictureName("hull", 3), "hullx3");
    EXPECT_EQ(PartCanvas::PictureName("100%s", 0), "100%sx0");
}

} // namespace
