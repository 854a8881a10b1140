#include "game/app/MainScreen.h"

#include "game/app/DesktopGlueStandIn.h"
#include "game/app/LocalDateTime.h"
#include "game/app/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/client/CommandBuffer.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/app/WorkingFolder.h"

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/FrameBuffer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using engine::testing::DirectorGLFixture;
using game::testing::WorkingFolder;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

constexpr int kWidth = 200;
constexpr int kHeight = 120;
// The clear colour the overlay darkens.
constexpr uint8_t kClear = 204;

LocalDateTime screenshotTime()
{
    return LocalDateTime{2015, 10, 19, 14, 5, 9};
}

std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> matching;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0)
            matching.push_back(call);
    }
    return matching;
}

// The main screen running in a real window on the sample resources, its
// client's load held back on the worker until the test lets it finish.
class MainScreenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({KORVANT_RESOURCES});
        files->setWritablePath(working.path() + "data/");
        InstallUserDefaultData();
        WindowWidth = kWidth;
        WindowHeight = kHeight;
        SetLocalDateTimeSource(screenshotTime);
        engine::experimental::FrameBuffer::getOrCreateDefaultFBO(fixture.view())
            ->setClearColor(engine::Color4F(kClear / 255.0f, kClear / 255.0f, kClear / 255.0f, 1.0f));

        screen = gated.start(fixture);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(GlobalClient, nullptr);
    }

    void TearDown() override
    {
        gated.openGate();
        SetLocalDateTimeSource(nullptr);
    }

    // Headless ticks until the client's load has come back and it runs.
    bool runClient() { return gated.runClient(fixture); }

    void key(int glfwKey, int action) { fixture.view()->onKey(glfwKey, 0, action, 0); }
    void tap(int glfwKey)
    {
        key(glfwKey, GLFW_PRESS);
        key(glfwKey, GLFW_RELEASE);
    }
    DialogManager& dialogs() { return GlobalClient->dialogManager; }

    // Engine time stands still: the frames' delta times are 0 and the
    // scheduler moves only by the ticks the tests give it.
    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kWidth, kHeight};
    WorkingFolder working;
    // After the window: it lets the worker go before the window goes.
    game::testing::GatedMainScreen gated;
    MainScreen* screen = nullptr;
};

} // namespace

TEST_F(MainScreenGL, KeysBeforeTheClientRunsAreIgnoredWhileTheCommandBufferRuns)
{
    AddCommandText("create_menu Early");
    fixture.drawFrame();
    tap(GLFW_KEY_ESCAPE);
    tap(GLFW_KEY_A);
    tap(GLFW_KEY_PRINT_SCREEN);
    AddCommandText("create_menu Later");
    fixture.drawFrame();
    EXPECT_TRUE(dialogs().calls.empty());
    EXPECT_FALSE(dialogs().screenshotRequested);
    EXPECT_EQ(dialogs().opened, (std::vector<std::string>{"Early", "Later"}));
    EXPECT_EQ(GlobalClient->interface.updateCalls, 0);
    EXPECT_EQ(GlobalClient->runState.load(), 0);
    EXPECT_EQ(GetCrashCustomInfo(), "-Init");

    ASSERT_TRUE(runClient());
    tap(GLFW_KEY_A);
    EXPECT_EQ(dialogs().calls, (std::vector<std::string>{"OnKey 19 124", "OnKey 20 124"}));
    const int updates = GlobalClient->interface.updateCalls;
    fixture.drawFrame();
    EXPECT_EQ(GlobalClient->interface.updateCalls, updates + 1);
    EXPECT_TRUE(std::filesystem::is_directory(working.path() + "logs"));
}

TEST_F(MainScreenGL, EscapeGoesToTheFirstOpenDialogOfTheEscapeList)
{
    ASSERT_TRUE(runClient());
    std::vector<std::string> received;
    auto worker = [&received](const std::string& name) {
        return [&received, name](DialogItem*, int event, int a, intptr_t) {
            received.push_back(name + " " + std::to_string(event) + " " + std::to_string(a));
            return 1;
        };
    };
    DialogItem help{worker("Help")};
    DialogItem quests{worker("Quests")};
    dialogs().dialogs["Quests"].root = &quests;
    dialogs().dialogs["Help"].root = &help;
    dialogs().dialogs["Login"];

    tap(GLFW_KEY_ESCAPE);
    EXPECT_EQ(received, (std::vector<std::string>{"Help 19 6", "Help 20 6"}));
    EXPECT_TRUE(dialogs().calls.empty());

    received.clear();
    dialogs().dialogs["Help"].root = nullptr;
    dialogs().dialogs["Quests"].root = nullptr;
    tap(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(dialogs().calls, (std::vector<std::string>{"OnKey 19 6", "OnKey 20 6"}));
}

TEST_F(MainScreenGL, PrintScreensReleaseSavesOnePictureNamedByTheLocalTime)
{
    ASSERT_TRUE(runClient());
    key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS);
    EXPECT_FALSE(dialogs().screenshotRequested);
    key(GLFW_KEY_PRINT_SCREEN, GLFW_RELEASE);
    EXPECT_TRUE(dialogs().screenshotRequested);

    const std::string folder = working.path() + "data/screenshots/";
    const std::string picture = folder + "2015.10.19 14-05-09.png";
    const auto deadline = Clock::now() + kDeadline;
    while (!std::filesystem::exists(picture) && Clock::now() < deadline) {
        fixture.drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_FALSE(dialogs().screenshotRequested);
    for (int frame = 0; frame < 5; ++frame)
        fixture.drawFrame();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(dialogs().calls.empty());
}

TEST_F(MainScreenGL, FunctionKeysCycleTheOverlayModeAndToggleTheReducedInterface)
{
    ASSERT_TRUE(runClient());
    GlobalClient->settings.overlayMode = 2;
    std::vector<int> modes;
    for (int i = 0; i < 5; ++i) {
        tap(GLFW_KEY_F11);
        modes.push_back(GlobalClient->settings.overlayMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{3, 4, 0, 1, 2}));

    tap(GLFW_KEY_F12);
    EXPECT_TRUE(dialogs().reducedInterface);
    tap(GLFW_KEY_F12);
    EXPECT_FALSE(dialogs().reducedInterface);
    EXPECT_TRUE(dialogs().calls.empty());
}

TEST_F(MainScreenGL, TheLeftButtonArrivesAsTouchesAndOtherButtonsAsThemselves)
{
    ASSERT_TRUE(runClient());
    engine::GLViewImpl* view = fixture.view();
    view->onCursorMove(30.0, 40.0);
    EXPECT_EQ(dialogs().pointerWindowPosition, engine::Vec2(30.0f, 40.0f));
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    EXPECT_EQ(callsStartingWith(dialogs().calls, "OnMouseButton"),
              (std::vector<std::string>{"OnMouseButton 0 1", "OnMouseButton 0 0", "OnMouseButton 1 1",
                                        "OnMouseButton 1 0"}));

    // Window pixels with y downwards, once from the mouse and, while the
    // left button is held, once more from the touch.
    dialogs().calls.clear();
    view->onCursorMove(35.7, 50.2);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    view->onCursorMove(60.0, 70.0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_EQ(dialogs().calls,
              (std::vector<std::string>{"OnMouseMove 35 50", "OnMouseButton 0 1", "OnMouseMove 60 70",
                                        "OnMouseMove 60 70", "OnMouseButton 0 0"}));
    EXPECT_EQ(dialogs().pointerWindowPosition, engine::Vec2(60.0f, 70.0f));

    dialogs().calls.clear();
    view->onScroll(0.0, 0.4);
    EXPECT_TRUE(dialogs().calls.empty());
    view->onScroll(0.0, 1.0);
    view->onScroll(0.0, -2.0);
    EXPECT_EQ(dialogs().calls, (std::vector<std::string>{"OnScroll -1", "OnScroll 2"}));
}

TEST_F(MainScreenGL, TheOverlayTextShowsOverADarkBoxExactlyUnderItsLabel)
{
    auto clearAt = [](const std::vector<uint8_t>& pixel) {
        return pixel.size() == 4 && pixel[0] == kClear && pixel[1] == kClear && pixel[2] == kClear;
    };
    auto darkAt = [](const std::vector<uint8_t>& pixel) {
        return pixel.size() == 4 && pixel[0] < kClear - 60 && pixel[1] < kClear - 60 && pixel[2] < kClear - 60;
    };

    GlobalClient->overlayText.clear();
    std::vector<uint8_t> frame = fixture.drawFrame();
    for (int y = 0; y < kHeight; y += 3) {
        for (int x = 0; x < kWidth; x += 3)
            ASSERT_TRUE(clearAt(fixture.pixelAt(frame, x, y))) << x << "," << y;
    }

    // Lower-case letters without ascenders or descenders and leading blanks
    // leave the corners of the label's box free of glyphs.
    const std::string text = "  ace\n  ace";
    GlobalClient->overlayText = text;
    fixture.drawFrame();
    frame = fixture.drawFrame();
    engine::Label* same = engine::Label::createWithTTF(text, "fonts/verdana.ttf", 9.0f);
    ASSERT_NE(same, nullptr);
    const float width = same->getContentSize().width;
    const float height = same->getContentSize().height;
    ASSERT_GT(height, 15.0f);

    // The box in window pixels from the bottom: x from 2 to 2 + width, y
    // from kHeight - 2 - height to kHeight - 2. Samples one pixel inside
    // and one pixel outside each edge.
    const float boxRight = 2.0f + width;
    const float boxBottom = static_cast<float>(kHeight) - 2.0f - height;
    const int left = 2;
    const int right = static_cast<int>(std::floor(boxRight));
    const int top = kHeight - 2;
    const int bottom = static_cast<int>(std::floor(boxBottom));
    const struct {
        int x;
        int y;
        bool dark;
    } samples[] = {
        {left, top - 1, true},      {right - 1, top - 1, true},  {left, bottom + 1, true},
        {right - 1, bottom + 1, true}, {left - 1, top - 1, false}, {right + 1, top - 1, false},
        {left, top, false},         {left, bottom - 1, false},   {right - 1, bottom - 1, false},
        {right + 1, bottom + 1, false}, {kWidth / 2, kHeight / 4, false},
    };
    for (const auto& s : samples) {
        const std::vector<uint8_t> pixel = fixture.pixelAt(frame, s.x, s.y);
        EXPECT_TRUE(s.dark ? darkAt(pixel) : clearAt(pixel)) << s.x << "," << s.y << (s.dark ? " dark" : " clear");
    }
}
