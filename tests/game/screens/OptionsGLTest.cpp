/*
 * Drives the options panel in a real 800 by 600 GL window. The client runs on sample resources
 * copied into a working folder, a fake clock paces every frame, and clicks and keys go through the
 * window's own handlers. The test opens the panel from the start menu and checks that its controls
 * are drawn. It then changes settings by clicking and closes the panel with Escape.
 */
#include "game/base/StartupValues.h"
#include "game/client/Client.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogProgressControl.h"
#include "game/ui/DialogText.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/game/screens/ItemPixels.h"
#include "tests/game/screens/WindowFrames.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/SampleClientSetup.h"

#include "engine/platform/GLViewImpl.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using engine::testing::DirectorGLFixture;
using game::testing::DifferingPixels;
using game::testing::WorkingFolder;

namespace {

constexpr int kOptionsWidth = 800;
constexpr int kOptionsHeight = 600;

// The client on the sample resources in a real window, the options panel
// reached from the start menu by real pointer events.
class OptionsGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, ahead of any client set-up.
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        game::testing::UseSampleResources(KORVANT_RESOURCES, working.path());
        // Set before the client starts, so its window matches the fixture's 800 by 600 size.
        WindowWidth = kOptionsWidth;
        WindowHeight = kOptionsHeight;
        ASSERT_NE(gated.start(fixture), nullptr);
        ASSERT_TRUE(gated.runClient(fixture));
        // The menu's fetch of the version file goes to a closed loopback port.
        GlobalClient->config.siteAddress = "http://127.0.0.1:1/";
    }
    void TearDown() override { gated.openGate(); }

    std::vector<uint8_t> frame() { return game::testing::NextFrame(fixture, clock); }
    template <class Done>
    bool framesUntil(Done done, int limit = 1500)
    {
        // Advances frames under the fake clock until done returns true, giving up after limit
        // frames.
        return game::testing::FramesUntil(fixture, clock, done, limit);
    }
    // A click at the fraction of the item's width, in its middle row.
    void clickItem(DialogItem* item, float fraction = 0.5f)
    {
        ASSERT_NE(item, nullptr);
        game::testing::ClickItemAt(fixture, clock, *item, fraction);
    }

    DialogManager& manager() { return GlobalClient->dialogManager; }
    DialogItem* Panel(const char* name)
    {
        DialogInfo* info = manager().GetDialogInfo("Options");
        // Null when the Options dialog is not open or has no Panel, so callers can poll it while
        // the panel opens.
        DialogItem* panel = info && info->openRoot ? info->openRoot->FindChild("Panel") : nullptr;
        return panel ? panel->FindChild(name) : nullptr;
    }

    // In this declaration order, the gated main screen is destroyed first, then the working
    // folder, the fixture and the clock.
    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kOptionsWidth, kOptionsHeight};
    WorkingFolder working;
    game::testing::GatedMainScreen gated;
};

} // namespace

TEST_F(OptionsGL, TheStartMenusButtonOpensThePanelWhoseControlsAnswerRealPointerEvents)
{
    ClientSettings& settings = GlobalClient->settings;
    // Set before opening, so the clicks below start from known values: vSync on and antialiasing
    // at 4.
    settings.vSync = true;
    settings.antialiasingLevel = 4;
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("StartMenu"); }));
    clickItem(manager().GetDialogInfo("StartMenu")->openRoot->FindChild("Options"));
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("Options"); }));
    // The ping line is filled only after the panel has opened, so waiting for it waits for the
    // panel's first refresh.
    ASSERT_TRUE(framesUntil([&] { return !Panel("Ping")->AsText()->GetSourceText().empty(); }));

    const std::vector<uint8_t> pixels = frame();
    game::testing::SaveFramePng(pixels, kOptionsWidth, kOptionsHeight, std::string(KORVANT_TEST_OUTPUT) + "options.png");
    // Each control must differ in more than 20 pixels, as evidence that it was drawn and not only
    // created.
    for (const char* name : {"Resolution", "Antialiasing", "ResolutionInc", "VSync", "MoveTypeSpeed", "Ping"})
        EXPECT_GT(DifferingPixels(fixture, pixels, Panel(name)), 20) << name;
    EXPECT_FALSE(Panel("NeedRestart")->IsVisible());

    // Vertical sync off goes to the window at once and needs no restart.
    clickItem(Panel("VSync"));
    EXPECT_FALSE(settings.vSync);
    EXPECT_EQ(Panel("VSync")->AsButton()->GetState(), DialogButton::kNormal);
    EXPECT_FALSE(Panel("NeedRestart")->IsVisible());

    clickItem(Panel("AntialiasingRangeInc"));
    // One click doubles 4 to 8, and a new antialiasing level asks for a restart, unlike vSync.
    EXPECT_EQ(settings.antialiasingLevel, 8);
    EXPECT_EQ(Panel("Antialiasing")->AsText()->GetSourceText(), "8x");
    EXPECT_TRUE(Panel("NeedRestart")->IsVisible());

    // A click three quarters of the way across the slider sets the view range to about 0.75.
    clickItem(Panel("ControlDistanceView"), 0.75f);
    EXPECT_NEAR(settings.renderRange, 0.75f, 0.01f);

    // Escape closes the panel.
    fixture.view()->onKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    // One frame between press and release lets the press be handled before the release.
    frame();
    fixture.view()->onKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    // Closing may take several frames, with 50 as the limit.
    EXPECT_TRUE(framesUntil([&] { return !manager().IsOpen("Options"); }, 50));
    EXPECT_TRUE(manager().IsOpen("StartMenu"));
}
