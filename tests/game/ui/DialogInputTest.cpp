/*
 * Drives a DialogManager through UiFixture with pointer, wheel, key and tick input, and checks
 * where each event lands by comparing the lines collected in Received. The host clock moves only
 * when a test moves it, so two helpers stand in for a frame loop. runFrames steps the clock 10 ms
 * at a time and runs key repeat on each step. runTicks steps it the same way but calls Update only
 * when the clock is a multiple of 40. The local workers keep their state in file-level globals,
 * which the tests read after driving input.
 */
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using game::testing::Received;
using game::testing::UiFixture;

namespace {

// Held time of the latest left-button release heard by heldWorker, or -1 until one arrives.
float s_lastHeld = -1.0f;

// Records the pointer events with their held time.
int32_t heldWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // On a left-up, a carries the address of the PointerEvent.
    if (event == kEventLeftUp)
        s_lastHeld = reinterpret_cast<const PointerEvent*>(a)->held;
    return game::testing::RecordingWorker(item, event, a, p);
}

// Closes its dialog on Escape.
int32_t escapeWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventKeyDown && a == 6) {
        Received().push_back("close " + std::to_string(item->id));
        item->manager->DestroyItem(item);
        return 1;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Frames of 10 ms with the key repeat, for the given time.
void runFrames(UiFixture& ui, int32_t milliseconds)
{
    for (int32_t t = 0; t < milliseconds; t += 10) {
        ui.host.clock += 10;
        ui.manager.UpdateKeyRepeat(ui.host.clock);
    }
}

// Windows ticks: one update per 40 ms of the 10 ms frames.
void runTicks(UiFixture& ui, int32_t milliseconds)
{
    for (int32_t t = 0; t < milliseconds; t += 10) {
        ui.host.clock += 10;
        // 400 ms of frames gives 10 updates when the clock starts on a 40 ms boundary.
        if (ui.host.clock % 40 == 0)
            ui.manager.Update();
    }
}

} // namespace

TEST(DialogInput, TheScreenScaleLetterboxesTheVirtualScreen)
{
    const struct {
        int32_t width;
        int32_t height;
        float scale;
        float offsetX;
        float offsetY;
    } cases[] = {{1024, 768, 1.28f, 0.0f, 0.0f}, {1920, 1080, 1.8f, 240.0f, 0.0f}, {1280, 1024, 1.6f, 0.0f, 32.0f},
                 {800, 600, 1.0f, 0.0f, 0.0f}};
    // The virtual screen is 800 by 600. The scale is the smaller of width/800 and height/600, and
    // the spare axis is centred. For 1920x1080 that is min(2.4, 1.8) = 1.8, giving 1440 wide and
    // (1920 - 1440)/2 = 240 on each side. For 1280x1024 it is min(1.6, 1.71) = 1.6, giving 960
    // high and an offset of 32.
    for (const auto& c : cases) {
        UiFixture ui;
        ui.host.width = c.width;
        ui.host.height = c.height;
        ui.manager.Init();
        EXPECT_FLOAT_EQ(ui.manager.GetScale(), c.scale) << c.width;
        EXPECT_FLOAT_EQ(ui.manager.GetOffsetX(), c.offsetX) << c.width;
        EXPECT_FLOAT_EQ(ui.manager.GetOffsetY(), c.offsetY) << c.width;
    }
    UiFixture wide;
    wide.host.width = 1920;
    wide.host.height = 1080;
    wide.manager.Init();
    // UI rectangle (0, 0, 10, 10) maps to x 240 and width 10 × 1.8 = 18.
    const DialogRect corner = wide.manager.UiToScreen(0, 0, 10, 10);
    EXPECT_NEAR(corner.x, 240.0f, 0.001f);
    EXPECT_EQ(corner.y, 0.0f);
    EXPECT_FLOAT_EQ(corner.w, 18.0f);
    // Going back, screen x 240 is the virtual screen's left edge, and y 540 / 1.8 = 300.
    const engine::Vec2 middleLeft = wide.manager.ScreenToUi(240.0f, 540.0f);
    EXPECT_NEAR(middleLeft.x, 0.0f, 0.001f);
    EXPECT_FLOAT_EQ(middleLeft.y, 300.0f);
}

TEST(DialogInput, LetterboxAlignmentPushesPanelsToTheWindowsEdges)
{
    UiFixture ui;
    ui.host.width = 1920;
    ui.host.height = 1080;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="Left" HAlignAdd="LEFT" X="10" Y="10" W="20" H="20" VpX="10" VpY="10" VpW="20" VpH="20"><Item Name="Inner" X="12" Y="12" W="5" H="5"/></Item>
<Item Name="Right" HAlignAdd="RIGHT" VAlignAdd="BOTTOM" X="700" Y="500" W="20" H="20"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // 240 pixels at scale 1.8: 133 units.
    EXPECT_EQ(ui.Item(1001)->x, 10 - 133);
    // The shift is also kept in shiftX and reaches the child Inner and Left's viewport. Right,
    // aligned RIGHT, moves the other way by the same 133.
    EXPECT_EQ(ui.Item(1001)->shiftX, -133);
    EXPECT_FLOAT_EQ(ui.Item(1001)->viewport->ui.x, 10.0f - 133.0f);
    EXPECT_EQ(ui.Item(1002)->x, 12 - 133);
    EXPECT_EQ(ui.Item(1003)->x, 700 + 133);
    // No vertical letterbox at this size.
    EXPECT_EQ(ui.Item(1003)->y, 500);
}

TEST(DialogInput, APressHeldReportsOneLongPressAndTheReleaseGoesUnderThePointer)
{
    UiFixture ui;
    ui.manager.GetWorkers().Add("Held", heldWorker);
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Item Name="A" Worker="Held" X="0" Y="0" W="100" H="100"/><Item Name="B" Worker="Held" X="200" Y="0" W="100" H="100"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Puts the pointer over A, the 0..100 square, before the press.
    ui.manager.OnMouseMove(50, 50);
    Received().clear();
    ui.manager.OnMouseButton(0, true);
    runTicks(ui, 400);
    ui.manager.OnMouseButton(0, false);
    // A hears exactly three events across the 400 ms hold. The release reports 0.4 s, and the
    // manager's counter is back to 0 afterwards.
    EXPECT_EQ(Received(), (std::vector<std::string>{"A 5", "A 6", "A 7"}));
    EXPECT_NEAR(s_lastHeld, 0.4f, 0.001f);
    EXPECT_EQ(ui.manager.heldSeconds, 0.0f);

    // Released over another item: that one hears it.
    Received().clear();
    // Button 1 is pressed over A and released over B. The release goes to B, the item under the
    // pointer, not to A where the press began.
    ui.manager.OnMouseButton(1, true);
    ui.manager.OnMouseMove(250, 50);
    runTicks(ui, 100);
    ui.manager.OnMouseButton(1, false);
    EXPECT_EQ(Received(), (std::vector<std::string>{"A 8", "A 17 0", "B 16 0", "B 10"}));
    // Another button does nothing.
    EXPECT_EQ(ui.manager.OnMouseButton(2, true), 0);
}

TEST(DialogInput, ACapturedItemTakesEveryPointerEventAndTheHoverStays)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Item Name="Slider" Worker="Recorder" X="0" Y="0" W="100" H="20"/><Item Name="Other" Worker="Recorder" X="0" Y="100" W="100" H="100"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    ui.manager.OnMouseMove(10, 10);
    // Capture is set by hand: with capturedId 1001 and axisMode 1, the press at (30, 150) over
    // Other still goes to Slider.
    ui.manager.capturedId = 1001;
    ui.manager.axisMode = 1;
    Received().clear();
    ui.manager.OnMouseMove(30, 150);
    ui.manager.OnMouseButton(0, true);
    ui.manager.OnScroll(-1);
    // The wheel the captured item leaves goes on to the item under the pointer.
    EXPECT_EQ(Received(), (std::vector<std::string>{"Slider 5", "Slider 14 1", "Other 14 1"}));
    // The hover stays on the captured Slider even though the pointer is over Other.
    EXPECT_EQ(ui.manager.hoveredId, 1001);

    // Without the capture the item under the pointer takes the wheel.
    ui.manager.capturedId = 0;
    ui.manager.axisMode = 0;
    Received().clear();
    ui.manager.OnScroll(2);
    EXPECT_EQ(Received(), (std::vector<std::string>{"Other 15 1"}));
}

TEST(DialogInput, TheFirstItemOfTheDrawOrderIsNeverHit)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Recorder"/>)");
    ui.Declare("Top", 2000, R"(<Top Id="2000" Rect="All" Worker="Recorder"/>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    ui.manager.OnMouseMove(400, 300);
    // Box is the first and only item in the draw order, so its full-screen rectangle is not hit.
    EXPECT_EQ(ui.manager.FindItemAtCursor(), nullptr);
    ASSERT_TRUE(ui.manager.OpenDialog("Top"));
    // Top, opened later, is hit. Once Top is disabled nothing is hit, because Box is still first.
    EXPECT_EQ(ui.manager.FindItemAtCursor(), ui.Item(2000));
    ui.Item(2000)->flags &= ~DialogItem::kFlagEnabled;
    EXPECT_EQ(ui.manager.FindItemAtCursor(), nullptr);
}

TEST(DialogInput, HotKeysGoToTheEarliestItemWhileNothingHasTheFocus)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="First" Worker="Recorder" Key="a" FlagVisible="OFF"/><Item Name="Second" Worker="Recorder" Key="a"/>
<Item Name="Ctrl" Worker="Recorder" Key="b" KeyCtrl="ctrl"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Clearing the focus makes keys go by hot key.
    ui.manager.SetFocus(0);
    Received().clear();
    // First is hidden but comes before Second, so both presses of a go to First. The first b
    // reaches nobody, while the b pressed after key 15 reaches Ctrl.
    ui.manager.OnKey(kEventKeyDown, 124);
    ui.manager.OnKey(kEventKeyUp, 124);
    ui.manager.OnKey(kEventKeyDown, 125);
    ui.manager.OnKey(kEventKeyDown, 15);
    ui.manager.OnKey(kEventKeyDown, 125);
    EXPECT_EQ(Received(), (std::vector<std::string>{"First 19 124", "First 20 124", "Ctrl 19 125"}));
    EXPECT_TRUE(ui.manager.GetKeyRepeat().IsHeld(14));
    EXPECT_FALSE(ui.manager.GetKeyRepeat().IsHeld(16));
    EXPECT_FALSE(ui.manager.GetKeyRepeat().IsHeld(999));
    // Codes outside the table are not tracked but still routed.
    EXPECT_TRUE(ui.manager.OnKey(kEventKeyDown, 400));

    // With the focus set, the focused item alone hears the keys.
    Received().clear();
    ui.manager.SetFocus(1002);
    // Changing the focus first sends Second an event carrying the previous focus, 0, and then the
    // key. First no longer hears a.
    ui.manager.OnKey(kEventKeyDown, 124);
    EXPECT_EQ(Received(), (std::vector<std::string>{"Second 38 0", "Second 19 124"}));
}

TEST(DialogInput, AHeldKeyRepeatsAfterTheFirstDelayAndThenEveryInterval)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Recorder"/>)");
    ASSERT_TRUE(ui.Load());
    // The first repeat comes after 500 ms, then one every 90 ms.
    ui.manager.GetKeyRepeat().SetTiming(500, 90);
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    Received().clear();
    const int32_t down = ui.host.clock;
    ui.manager.OnKey(kEventKeyDown, 124);
    std::vector<int32_t> repeats;
    for (int32_t t = 0; t < 1000; t += 10) {
        ui.host.clock += 10;
        const size_t before = Received().size();
        ui.manager.UpdateKeyRepeat(ui.host.clock);
        if (Received().size() != before)
            repeats.push_back(ui.host.clock - down);
    }
    ui.manager.OnKey(kEventKeyUp, 124);
    // With 10 ms frames the repeats land at 600 ms and then every 100 ms. The key-up ends them, as
    // the extra 500 ms of frames shows.
    EXPECT_EQ(repeats, (std::vector<int32_t>{600, 700, 800, 900, 1000}));
    EXPECT_EQ(Received().front(), "1000 19 124");
    EXPECT_EQ(Received()[1], "1000 21 124");
    EXPECT_EQ(Received().back(), "1000 20 124");
    runFrames(ui, 500);
    EXPECT_EQ(Received().back(), "1000 20 124");

    // The grave-accent key and the keys the main screen keeps never repeat.
    Received().clear();
    // These are four presses with no repeats over a second of frames, so only the four downs are
    // recorded.
    for (int32_t key : {123, 3, 57, 58})
        ui.manager.OnKey(kEventKeyDown, key);
    runFrames(ui, 1000);
    EXPECT_EQ(Received().size(), 4u);
}

TEST(DialogInput, HeldEscapeClosesTheEscapeListsDialogsOneAfterAnother)
{
    UiFixture ui;
    ui.manager.GetWorkers().Add("Closer", escapeWorker);
    ui.Declare("Help", 2000, R"(<Help Id="2000" Worker="Closer"/>)");
    ui.Declare("Quests", 3000, R"(<Quests Id="3000" Worker="Closer"/>)");
    ASSERT_TRUE(ui.Load());
    ui.manager.GetKeyRepeat().SetTiming(500, 90);
    ASSERT_TRUE(ui.manager.OpenDialog("Quests"));
    ASSERT_TRUE(ui.manager.OpenDialog("Help"));
    // The main screen sends the first press to the first open dialog.
    ui.manager.GetKeyRepeat().Track(kEventKeyDown, 6, ui.host.clock);
    ui.manager.FindEscapeDialogRoot()->Call(kEventKeyDown, 6, 0);
    EXPECT_EQ(Received(), (std::vector<std::string>{"close 2000"}));
    // At 600 ms the repeat fires once and closes Quests, now the escape dialog, after which none
    // is left.
    runFrames(ui, 600);
    EXPECT_EQ(Received(), (std::vector<std::string>{"close 2000", "close 3000"}));
    EXPECT_FALSE(ui.manager.IsOpen("Help"));
    EXPECT_FALSE(ui.manager.IsOpen("Quests"));
    EXPECT_EQ(ui.manager.FindEscapeDialogRoot(), nullptr);
}

TEST(DialogInput, TheFocusMovesWithItsEventsAndAReleaseGivesItUp)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Recorder"><Item Name="A" Worker="Recorder"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    Received().clear();
    // Focus starts on the root 1000, so the first call reports 1000. The second call, with focus
    // already on 1001, reports 0.
    EXPECT_EQ(ui.manager.SetFocus(1001), 1000);
    EXPECT_EQ(ui.manager.SetFocus(1001), 0);
    // Only the focused item can release the focus, and the root no longer has it.
    EXPECT_FALSE(ui.Item(1000)->ReleaseFocus());
    EXPECT_TRUE(ui.Item(1001)->ReleaseFocus());
    EXPECT_EQ(ui.manager.focusedId, 0);
    // A's 38 and 39 climb to the root as well.
    EXPECT_EQ(Received(), (std::vector<std::string>{"A 38 1000", "1000 38 1000", "1000 39 1000", "A 39 1001",
                                                    "1000 39 1001"}));
}

TEST(DialogInput, ADraggableItemFollowsThePointerWhileTheButtonIsDown)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Item Name="Panel" Move="1" X="100" Y="100" W="50" H="50"><Item Name="Inside" X="110" Y="110" W="5" H="5"/></Item></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Pressing inside Panel at (120, 120) moves its move field from 1 to 2 while dragging.
    ui.manager.OnMouseMove(120, 120);
    ui.manager.OnMouseButton(0, true);
    EXPECT_EQ(ui.Item(1001)->move, 2);
    ui.manager.OnMouseMove(130, 125);
    // Update applies the (10, 5) pointer move to Panel and its child Inside alike: 100 → 110, 100
    // → 105 and 110 → 120.
    ui.manager.Update();
    EXPECT_EQ(ui.Item(1001)->x, 110);
    EXPECT_EQ(ui.Item(1001)->y, 105);
    EXPECT_EQ(ui.Item(1002)->x, 120);
    ui.manager.OnMouseButton(0, false);
    // After the release, the next Update sets move back to 1.
    ui.manager.Update();
    EXPECT_EQ(ui.Item(1001)->move, 1);
}

TEST(DialogInput, SoundsOutOfRangePlayNothing)
{
    UiFixture ui;
    ASSERT_TRUE(ui.Load());
    // 0, 2 and 99 all fall outside the loaded sound and music lists.
    EXPECT_EQ(ui.manager.PlaySound(0), -1);
    EXPECT_EQ(ui.manager.PlaySound(2), -1);
    EXPECT_EQ(ui.manager.PlayMusic(99), -1);
}

namespace {

// Ticks stoppingWorker has heard since the test last reset the count.
int32_t s_ticksHeard = 0;

// Answers the first tick with "stop the pass".
int32_t stoppingWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Only the first tick stops the pass; later ticks answer -1.
    if (event == kEventTick)
        return ++s_ticksHeard == 1 ? kStopUpdatePass : -1;
    return DialogItemDefaultWorker(item, event, a, p);
}

} // namespace

TEST(DialogInput, AnAnswerOfTwoToTheTickStopsThePassBeforeThePurge)
{
    UiFixture ui;
    ui.manager.GetWorkers().Add("Stopper", stoppingWorker);
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Stopper"><Item Name="After" Worker="Ticker"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // After is marked for destruction but stays in the draw order until a full pass ends with the
    // purge.
    ui.manager.DestroyItem(ui.Item(1001));
    s_ticksHeard = 0;
    // The stopped pass returns false and skips the purge, so two items remain. The next pass runs
    // to the end and purges After.
    EXPECT_FALSE(ui.manager.Update());
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(ui.manager.GetDrawOrder().size(), 2u);
    EXPECT_TRUE(ui.manager.Update());
    EXPECT_EQ(ui.manager.GetDrawOrder().size(), 1u);
}

TEST(DialogInput, TheGameDialogTakesWhatNoItemTookAndTheReducedInterfaceAimsAtItsFirstItem)
{
    UiFixture ui;
    ui.Declare("Game", 5000, R"(<Game Id="5000" Rect="All" Worker="Recorder"><Item Name="View" Rect="All" Worker="Recorder"/>
<Item Name="Button" X="0" Y="0" W="50" H="50" Worker="Recorder"/></Game>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Game"));
    ui.manager.SetFocus(0);
    Received().clear();
    // With the focus cleared no item takes key 130, so the game dialog's own worker gets it.
    ui.manager.OnKey(kEventKeyDown, 130);
    EXPECT_EQ(Received(), (std::vector<std::string>{"5000 19 130"}));

    // The main-screen data reaches the game dialog through the global MenuDataGameMainInstance. It
    // must be cleared at the end because game is a local.
    DlgWrk::MenuDataGameMain game;
    game.gameDialog = ui.Item(5000);
    DlgWrk::MenuDataGameMainInstance = &game;
    // In the reduced interface the press at (10, 10) goes to View, the first item, though Button
    // also lies under the pointer. 5000 hears a copy as 22 followed by the event number.
    ui.manager.reducedInterface = true;
    ui.manager.OnMouseMove(10, 10);
    Received().clear();
    ui.manager.OnMouseButton(0, true);
    EXPECT_EQ(Received(), (std::vector<std::string>{"View 5", "5000 22 5"}));
    ui.manager.reducedInterface = false;
    Received().clear();
    // Back in normal mode the release reaches Button, under the pointer, after View and Button
    // each hear the move. Every event is still echoed to 5000.
    ui.manager.OnMouseButton(0, false);
    EXPECT_EQ(Received(), (std::vector<std::string>{"View 17 0", "5000 22 17", "Button 16 0", "5000 22 16", "Button 7",
                                                    "5000 22 7"}));
    DlgWrk::MenuDataGameMainInstance = nullptr;
}
