/*
 * Tests for DialogSlider and DialogProgressControl: knobs placed along their line rectangles,
 * drags that hold the pointer capture, clamping, and what each one reports. Each test loads one
 * Box dialog from XML into a UiFixture and opens it. The test then drives the slider or control
 * directly, or through the manager's mouse and key entry points. It checks positions, capture
 * state and the report lines Received() collects. A last test uses a wider window to check that an
 * aligned knob and its line move together.
 */
#include "game/base/KeyNames.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogProgressControl.h"
#include "game/ui/DialogSlider.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using game::testing::Received;
using game::testing::UiFixture;

namespace {

// Put into capturedId to stand for a holder the press does not reach; the release is expected to
// hand the capture back to it.
constexpr int32_t kNobody = 777;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts countHook calls; SetUp resets it so each test starts from zero.
int s_sliderHookCalls = 0;

void countHook(DialogItem*, intptr_t)
{
    ++s_sliderHookCalls;
}

// Counts exact matches of one report line among everything Received() holds since SetUp cleared
// it.
size_t sliderCountOf(const std::string& line)
{
    return static_cast<size_t>(std::count(Received().begin(), Received().end(), line));
}

// Sliders on lines of the rectangle file and progress controls in dialog
// "Box" (id 1000, worker "Recorder"); the window is the virtual screen.
class DialogSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_sliderHookCalls = 0;
        // Dot has zero width and height, so the Flat slider gets a line of no length.
        ui.rects = R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/>
<Rect Name="HLine" X="100" Y="50" W="200" H="10"/><Rect Name="VLine" X="400" Y="100" W="10" H="300"/>
<Rect Name="Dot" X="50" Y="50" W="0" H="0"/></Rectangles>)";
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Recorder">
<Slider Name="H" X="100" Y="50" W="10" H="10" LineRect="HLine" Key="f1"/>
<Slider Name="V" X="400" Y="100" W="10" H="10" LineRect="VLine" Vertical="1" SliderPos="0.5"/>
<Slider Name="Flat" X="50" Y="50" W="10" H="10" LineRect="Dot"/>
<ProgressControl Name="Volume" X="500" Y="100" W="20" H="100" Vertical="1" UseHooks="1"/>
<ProgressControl Name="Empty" X="600" Y="100" W="0" H="0"/>
</Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
        // Drops what opening the dialog recorded, so the counts below see only each test's own
        // reports.
        Received().clear();
    }

    DialogSlider* Slider(const char* sliderName)
    {
        DialogItem* item = ui.Item(1000)->FindChild(sliderName);
        // Gives nullptr rather than a bad cast when the child is missing or of another kind, so
        // the ASSERT_NE calls catch a wrong name.
        return item && item->GetType() == DialogItem::kKindSlider ? static_cast<DialogSlider*>(item) : nullptr;
    }
    DialogProgressControl* Control(const char* controlName)
    {
        DialogItem* item = ui.Item(1000)->FindChild(controlName);
        return item && item->GetType() == DialogItem::kKindProgressControl ? static_cast<DialogProgressControl*>(item)
                                                                           : nullptr;
    }

    UiFixture ui;
};

} // namespace

TEST_F(DialogSliderTest, SetPositionClampsPlacesTheKnobAndAlwaysReports)
{
    DialogSlider* h = Slider("H");
    DialogSlider* v = Slider("V");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    // Loaded: SliderPos 0.5 on a vertical line of 300.
    EXPECT_EQ(v->y, 250);
    EXPECT_EQ(v->x, 400);

    // 1.5 is clamped to 1.0, the far end of the line: 100 + 1.0 * 200 = 300.
    h->SetPosition(1.5f);
    EXPECT_EQ(h->GetPosition(), 1.0f);
    EXPECT_EQ(h->x, 300);
    EXPECT_EQ(h->y, 50);
    h->SetPosition(1.0f);
    // Two reports: the second call repeats the value already held and still reports.
    EXPECT_EQ(sliderCountOf("1000 22 31"), 2u);

    h->SetPosition(0.25f);
    // 100 + 0.25 * 200 = 150.
    EXPECT_EQ(h->x, 150);
    // PositionFromPoint reverses the mapping along its own axis only: (250 - 100) / 200 = 0.75 for
    // H, (175 - 100) / 300 = 0.25 for V.
    EXPECT_FLOAT_EQ(h->PositionFromPoint(250.0f, 0.0f), 0.75f);
    EXPECT_FLOAT_EQ(v->PositionFromPoint(0.0f, 175.0f), 0.25f);

    // The line moves with the knob.
    h->MoveBy(10, 20, false);
    h->SetPosition(0.0f);
    // MoveBy shifted the line as well, so position 0 is now x 110, and y is 50 + 20.
    EXPECT_EQ(h->x, 110);
    EXPECT_EQ(h->y, 70);
}

TEST_F(DialogSliderTest, ADragHoldsTheCaptureOutsideAndItsReleaseDoesNotClick)
{
    DialogSlider* h = Slider("H");
    ASSERT_NE(h, nullptr);
    // The pointer is 5 units into the knob at x 100, and the drag keeps that offset.
    ui.manager.OnMouseMove(105, 55);
    // A holder that the press does not reach: the slider takes over from it.
    ui.manager.capturedId = kNobody;
    // The press takes the capture from the other holder; axisMode 1 marks a horizontal drag.
    ui.manager.OnMouseButton(0, true);
    EXPECT_EQ(ui.manager.capturedId, h->id);
    EXPECT_EQ(ui.manager.axisMode, 1u);
    EXPECT_EQ(h->x, 100);

    // Far outside the slider: still its pointer; the knob stops at the end
    // and the pointer is put back on it, 5 units in as it was grabbed.
    ui.manager.OnMouseMove(400, 200);
    EXPECT_EQ(h->GetPosition(), 1.0f);
    EXPECT_EQ(h->x, 300);
    EXPECT_FLOAT_EQ(ui.manager.pointerWindowPosition.x, 305.0f);
    EXPECT_FLOAT_EQ(ui.manager.pointerWindowPosition.y, 200.0f);
    EXPECT_FLOAT_EQ(ui.manager.pointerUiPosition.x, 305.0f);
    EXPECT_EQ(ui.manager.hoveredId, h->id);

    // 205 - 5 = 200, and (200 - 100) / 200 = 0.5.
    ui.manager.OnMouseMove(205, 200);
    EXPECT_FLOAT_EQ(h->GetPosition(), 0.5f);
    EXPECT_EQ(h->x, 200);

    ui.manager.OnMouseButton(0, false);
    // The release gives the capture back to the holder from before the press.
    EXPECT_EQ(ui.manager.capturedId, kNobody);
    EXPECT_EQ(ui.manager.axisMode, 0u);
    EXPECT_EQ(sliderCountOf("1000 22 28"), 0u);
    // A release over a slider that is not dragged does nothing either.
    ui.manager.capturedId = 0;
    ui.manager.OnMouseMove(200, 55);
    ui.manager.OnMouseButton(0, false);
    EXPECT_EQ(sliderCountOf("1000 22 28"), 0u);

    // The hot key still clicks.
    ui.manager.OnKey(kEventKeyDown, GetKeyCodeByName("f1"));
    EXPECT_EQ(sliderCountOf("1000 22 28"), 1u);
}

TEST_F(DialogSliderTest, AVerticalControlCountsFromTheBottomAndReportsWhileDragged)
{
    DialogProgressControl* volume = Control("Volume");
    ASSERT_NE(volume, nullptr);
    volume->SetHook(DialogProgressControl::kHookDragged, countHook);

    // A press at y 200, the bottom edge of a control spanning Y 100 to 200, gives (200 - 200) /
    // 100 = 0; axisMode 2 marks a vertical drag.
    ui.manager.OnMouseMove(510, 200);
    ui.manager.OnMouseButton(0, true);
    EXPECT_EQ(volume->GetValue(), 0.0f);
    EXPECT_EQ(ui.manager.capturedId, volume->id);
    EXPECT_EQ(ui.manager.axisMode, 2u);
    ui.manager.OnMouseMove(510, 100);
    EXPECT_EQ(volume->GetValue(), 1.0f);
    ui.manager.OnMouseMove(510, 175);
    // (200 - 175) / 100 = 0.25.
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.25f);
    // Beyond the control the value stays in range.
    ui.manager.OnMouseMove(510, 20);
    // (200 - 20) / 100 = 1.8, clamped to 1.0.
    EXPECT_EQ(volume->GetValue(), 1.0f);
    // The press and the three moves each report and each call the hook: four of each.
    EXPECT_EQ(sliderCountOf("1000 22 27"), 4u);
    EXPECT_EQ(s_sliderHookCalls, 4);

    ui.manager.OnMouseButton(0, false);
    EXPECT_EQ(ui.manager.capturedId, 0);
    EXPECT_EQ(ui.manager.axisMode, 0u);
    // Once released, a move neither reports nor changes the value.
    ui.manager.OnMouseMove(510, 150);
    EXPECT_EQ(sliderCountOf("1000 22 27"), 4u);
    EXPECT_EQ(volume->GetValue(), 1.0f);
}

TEST_F(DialogSliderTest, NoLengthNoSizeAndNaNGiveZero)
{
    DialogSlider* flat = Slider("Flat");
    DialogSlider* h = Slider("H");
    DialogProgressControl* empty = Control("Empty");
    DialogProgressControl* volume = Control("Volume");
    ASSERT_TRUE(flat && h && empty && volume);

    // A line of no length maps every point to 0, and SetPosition leaves the knob at the line's
    // start.
    EXPECT_EQ(flat->PositionFromPoint(500.0f, 500.0f), 0.0f);
    flat->SetPosition(0.7f);
    EXPECT_EQ(flat->x, 50);
    h->SetPosition(kNaN);
    EXPECT_EQ(h->GetPosition(), 0.0f);
    EXPECT_EQ(h->x, 100);

    ui.manager.pointerUiPosition = engine::Vec2(650.0f, 150.0f);
    // A control of no size gives 0, both from the pointer and from a press.
    EXPECT_EQ(empty->ValueFromPointer(), 0.0f);
    PointerEvent pointer{650.0f, 150.0f};
    empty->Call(kEventLeftDown, reinterpret_cast<intptr_t>(&pointer), 0);
    EXPECT_EQ(empty->GetValue(), 0.0f);
    empty->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);

    volume->SetValue(0.5f);
    volume->SetValue(kNaN);
    EXPECT_EQ(volume->GetValue(), 0.0f);
    // -3 clamps to 0 and infinity to 1; NaN gave 0 above instead of keeping the earlier 0.5.
    volume->SetValue(-3.0f);
    EXPECT_EQ(volume->GetValue(), 0.0f);
    volume->SetValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(volume->GetValue(), 1.0f);
}

TEST(DialogSliderAlignment, AKnobPushedToTheWindowsEdgeKeepsToItsLine)
{
    UiFixture ui;
    // 1000 by 600: 100 pixels of letterbox left and right.
    ui.host.width = 1000;
    ui.rects = R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/><Rect Name="HLine" X="100" Y="50" W="200" H="10"/></Rectangles>)";
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Slider Name="H" X="100" Y="50" W="10" H="10" LineRect="HLine" HAlignAdd="LEFT"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    auto* slider = static_cast<DialogSlider*>(ui.Item(1000)->FindChild("H"));
    // HAlignAdd LEFT puts the knob at x 0, 100 left of its declared X, and the line shifts by the
    // same amount.
    EXPECT_EQ(slider->x, 0);
    slider->SetPosition(0.5f);
    // The shifted line starts at 0: 0.5 of its 200 units is 100, and PositionFromPoint reads 100
    // back as 0.5.
    EXPECT_EQ(slider->x, 100);
    EXPECT_FLOAT_EQ(slider->PositionFromPoint(100.0f, 0.0f), 0.5f);
}
