/*
 * Drives DialogAnimation against a one-panel dialog opened through UiFixture. Each test loads
 * frames from an XML snippet, plays a frame by name and steps Update, then checks the panel's x,
 * the drawn point targets and what the named callbacks logged into s_calls. Callbacks are plain
 * functions that get a name and an untyped pointer, whose meaning depends on that name. The random
 * generator is reset in SetUp, and again around the draws, so RandomRange results can be
 * predicted.
 */
#include "game/base/RandomRange.h"
#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

using game::testing::UiFixture;

namespace {

// Shared log of callback calls, emptied in SetUp so no test sees another's entries.
std::vector<std::string> s_calls;

// A point's worker; it hears frame starts too, like every callback.
void arrived(const char* first, const void* second)
{
    if (std::string(first) == "StartFrame")
        s_calls.push_back("arrived: start");
    else
        s_calls.push_back(std::string("arrived ") + first + " " + static_cast<const char*>(second));
}

void started(const char* first, const void* second)
{
    // For a StartFrame call, the second argument points at a DialogAnimationFrameStart, and its
    // frameName is logged.
    const auto* start = static_cast<const DialogAnimationFrameStart*>(second);
    s_calls.push_back(std::string(first) + " " + start->frameName);
}

void other(const char* first, const void*)
{
    s_calls.push_back(std::string("other ") + first);
}

class DialogAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_calls.clear();
        // Resetting makes the target draws in PlayFrame repeatable in every test.
        ResetRandomRange();
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Item Name="Panel" Id="1" X="0" Y="0" W="50" H="50"/></Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
        // The root is 1000, so the Panel, as its first child, is 1001, and the animation moves
        // this item.
        panel = ui.Item(1001);
        animation.item = panel;
    }

    void Load(const char* text)
    {
        ASSERT_EQ(document.Parse(text), tinyxml2::XML_SUCCESS);
        // Loading replaces the frames, so a test can reload into the same animation object.
        animation.Load(document.RootElement());
    }

    UiFixture ui;
    DialogItem* panel = nullptr;
    DialogAnimation animation;
    tinyxml2::XMLDocument document;
};

} // namespace

TEST_F(DialogAnimationTest, ASpeedThatGrowsEachTickReachesTheTargetAndCallsTheWorker)
{
    animation.AddCallback("Arrived", arrived);
    animation.AddCallback("Start", started);
    Load(R"(<Data><DeltaYPosInit Value="-40"/><Frames>
<Frame Name="In"><Point MinX="10" MaxX="10" MinY="0" MaxY="0" Speed0="2" Acceleration="1" Worker="Arrived" Param1="one" Param2="two"/></Frame>
</Frames></Data>)");
    EXPECT_EQ(animation.deltaYPosInit, -40);
    EXPECT_EQ(animation.deltaXPosInit, 0);
    animation.PlayFrame("In");
    // Playing a frame calls every callback with StartFrame. arrived ignores the pointer in that
    // case, and started logs the frame name.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"arrived: start", "StartFrame In"}));
    s_calls.clear();

    // Worked trace: the speed starts at 2 and grows by 1 per tick, so x goes 0 to 2, to 5 (+3), to
    // 9 (+4). The next step of 5 would pass 10, so x stops at the target.
    std::vector<int32_t> xs;
    for (int tick = 0; tick < 4; ++tick) {
        animation.Update();
        xs.push_back(panel->x);
        // The worker is called only on the tick that x reaches 10.
        EXPECT_EQ(s_calls.size(), tick == 3 ? 1u : 0u);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{2, 5, 9, 10}));
    EXPECT_EQ(s_calls, std::vector<std::string>{"arrived one two"});
    // The frame ends at the next tick.
    EXPECT_TRUE(animation.IsPlaying());
    animation.Update();
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(DialogAnimationTest, TargetsAreDrawnXFirstAndFollowTheLetterboxShift)
{
    Load(R"(<Data><Frames><Frame Name="Fixed"><Point MinX="30" MaxX="30" MinY="40" MaxY="40"/></Frame>
<Frame Name="Random"><Point MinX="0" MaxX="100" MinY="0" MaxY="100"/></Frame></Frames></Data>)");
    // Shifts are added to the drawn target: 30 + 7 = 37 and 40 - 3 = 37.
    panel->shiftX = 7;
    panel->shiftY = -3;
    animation.PlayFrame("Fixed");
    const DialogAnimationPoint& fixed = animation.frames[0]->points[0];
    EXPECT_EQ(fixed.targetX, 37);
    EXPECT_EQ(fixed.targetY, 37);

    // Drawing x and then y after a reset matches PlayFrame's draws only if PlayFrame also takes x
    // first.
    ResetRandomRange();
    const int expectedX = RandomRange(0, 100);
    const int expectedY = RandomRange(0, 100);
    ResetRandomRange();
    animation.PlayFrame("Random");
    const DialogAnimationPoint& random = animation.frames[1]->points[0];
    EXPECT_EQ(random.targetX, expectedX + 7);
    EXPECT_EQ(random.targetY, expectedY - 3);
}

TEST_F(DialogAnimationTest, UnknownFramesLateWorkersAndStandingPointsChangeNothing)
{
    animation.AddCallback("Start", started);
    animation.AddCallback("Other", other);
    Load(R"(<Data><Frames><Frame Name="Still"><Point MinX="10" MaxX="10" Worker="Late"/></Frame></Frames></Data>)");
    animation.AddCallback("Late", arrived);
    // A worker name is resolved while loading, so a callback added afterwards stays unattached.
    EXPECT_EQ(animation.frames[0]->points[0].worker, nullptr);

    // Frame names match case-sensitively, so 'still' finds no frame and no callback runs.
    animation.PlayFrame("still");
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_TRUE(s_calls.empty());
    // Every callback hears a frame start, whatever its name.
    animation.PlayFrame("Still");
    // The calls come in the order the callbacks were added: Start, Other, then Late.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"StartFrame Still", "other StartFrame", "arrived: start"}));
    // Speed 0 and no acceleration: never there.
    for (int tick = 0; tick < 50; ++tick)
        animation.Update();
    EXPECT_EQ(panel->x, 0);
    EXPECT_TRUE(animation.IsPlaying());
    // Playing an unknown name leaves the current frame playing.
    animation.PlayFrame("Missing");
    EXPECT_EQ(animation.GetCurrentFrame(), animation.frames[0].get());

    // Missing attributes and children load as zeros and empties.
    Load(R"(<Data><Frames><Frame><Point/></Frame><Other/></Frames></Data>)");
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0]->name, "");
    EXPECT_EQ(animation.frames[0]->points[0].speed0, 0.0f);
    Load(R"(<Data/>)");
    EXPECT_TRUE(animation.frames.empty());
    // Update with no frames must do nothing harmful, and Clear also drops the callbacks.
    animation.Update();
    animation.Clear();
    EXPECT_TRUE(animation.callbacks.empty());
}
