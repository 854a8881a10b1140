/*
 * Draws progress bars on a black background with a red tile that is 30 wide and 10 high, then
 * checks the quads each bar builds and the pixels of the frame. Bar accepts a child whose type
 * matches the progress kind in its top 12 bits, so types that differ only in the low bits still
 * count.
 */
#include "game/ui/DialogProgress.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::PixelNear;
using game::testing::WidgetGLTest;

namespace {

// Progress bars on black, drawn with a red picture 30 pixels (units) wide.
class DialogProgressGL : public WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        if (!ui)
            return;
        game::testing::WriteSolidPicture(ui->dir, "test/tile30", 30, 10, 255, 0, 0);
    }
    DialogProgress* Bar(const char* barName) const
    {
        DialogItem* item = Child(barName);
        return item && (item->GetType() & 0xFFF00000u) == DialogItem::kKindProgress ? static_cast<DialogProgress*>(item)
                                                                                    : nullptr;
    }
};

} // namespace

TEST_F(DialogProgressGL, AHorizontalBarIsARowOfWholeTiles)
{
    // The bars are 100 wide. A value of 1 gives 100 units, room for 3 whole tiles. A value of 0.25
    // gives 25 units, too short for one tile. A value of 0.3 gives exactly 30 units, which is one
    // tile.
    ASSERT_TRUE(OpenBox(R"(<Progress Name="Full" X="100" Y="100" W="100" H="20" Shader="test/tile30" ProgressValue="1"/>
<Progress Name="Quarter" X="100" Y="200" W="100" H="20" Shader="test/tile30" ProgressValue="0.25"/>
<Progress Name="Narrow" X="100" Y="300" W="100" H="20" Shader="test/tile30" ProgressValue="0.3"/>)"));
    const std::vector<uint8_t> frame = DrawFrame();
    EXPECT_EQ(Bar("Full")->GetQuads().size(), 3u);
    EXPECT_TRUE(Bar("Quarter")->GetQuads().empty());
    EXPECT_EQ(Bar("Narrow")->GetQuads().size(), 1u);
    // Three tiles cover 90 units; the rest of the bar stays empty.
    for (int x : {102, 150, 188})
        EXPECT_TRUE(PixelNear(PixelAt(frame, x, 110), 255, 0, 0)) << x;
    // The three tiles end at x 190, so pixels 193 and 198 stay black.
    for (int x : {193, 198})
        EXPECT_TRUE(PixelNear(PixelAt(frame, x, 110), 0, 0, 0)) << x;
    EXPECT_TRUE(PixelNear(PixelAt(frame, 110, 210), 0, 0, 0));

    // A new value builds the bar again at the next draw.
    Bar("Quarter")->SetValue(0.5f);
    const std::vector<uint8_t> after = DrawFrame();
    EXPECT_EQ(Bar("Quarter")->GetQuads().size(), 1u);
    EXPECT_TRUE(PixelNear(PixelAt(after, 110, 210), 255, 0, 0));
    EXPECT_TRUE(PixelNear(PixelAt(after, 140, 210), 0, 0, 0));
}

TEST_F(DialogProgressGL, AVerticalBarFillsFromTheBottom)
{
    // Half of the 100-pixel column is filled: y 150 to 200 is red and the part above stays black,
    // so this fill is not cut down to whole 30-unit tiles.
    ASSERT_TRUE(OpenBox(R"(<Progress Name="Column" X="300" Y="100" W="20" H="100" Shader="test/tile30" Vertical="1" ProgressValue="0.5"/>)"));
    const std::vector<uint8_t> frame = DrawFrame();
    for (int y : {153, 175, 197})
        EXPECT_TRUE(PixelNear(PixelAt(frame, 310, y), 255, 0, 0)) << y;
    for (int y : {103, 125, 147})
        EXPECT_TRUE(PixelNear(PixelAt(frame, 310, y), 0, 0, 0)) << y;
}
