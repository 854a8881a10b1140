#include "game/app/MainScreen.h"

#include "game/base/CrashReporter.h"
#include "game/base/LocalDateTime.h"
#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/ui/CommandBuffer.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/render3d/SoundPlayer.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "tests/game/app/CrashReporterFixture.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/screens/SplashColours.h"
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
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestTime.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using engine::testing::DirectorGLFixture;
using game::testing::kSplashBackground;
using game::testing::WorkingFolder;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

constexpr int kScreenWidth = 200;
constexpr int kScreenHeight = 120;
// The clear colour the overlay darkens.
constexpr uint8_t kClear = 204;

LocalDateTime screenshotTime()
{
    return LocalDateTime{2015, 10, 19, 14, 5, 9};
}

// The in-game panel's game dialog opened for the life of the object.
class GamePanelOpened {
public:
    GamePanelOpened()
    {
        _panel.gameDialog = &_root;
        DlgWrk::MenuDataGameMainInstance = &_panel;
    }
    ~GamePanelOpened() { DlgWrk::MenuDataGameMainInstance = nullptr; }

    GamePanelOpened(const GamePanelOpened&) = delete;
    GamePanelOpened& operator=(const GamePanelOpened&) = delete;

private:
    DlgWrk::MenuDataGameMain _panel;
    DialogManager _manager;
    DialogItem _root{_manager};
};

// What the fixture dialogs' workers received: "<root or item id> <event>
// <a>", with the movement for pointer moves.
std::vector<std::string>& received()
{
    static std::vector<std::string> s_received;
    return s_received;
}

// Keys, buttons, wheel and moves; the rest goes on to the default worker.
int32_t recordingWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    std::string line = std::to_string(item->id) + " " + std::to_string(event);
    switch (event) {
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventKeyRepeat:
    case kEventWheelBack:
    case kEventWheelForward:
        received().push_back(line + " " + std::to_string(a));
        return kHandled;
    case kEventPointerMoved: {
        // The hover refresh after a dialog opens moves nothing.
        const auto* pointer = reinterpret_cast<const PointerEvent*>(a);
        if (pointer->first == 0.0f && pointer->second == 0.0f)
            return kNotHandled;
        received().push_back(line + " " + std::to_string(static_cast<int>(pointer->first)) + ","
                             + std::to_string(static_cast<int>(pointer->second)));
        return kHandled;
    }
    case kEventLeftDown:
    case kEventLeftUp:
    case kEventRightDown:
    case kEventRightUp:
        received().push_back(line);
        return kHandled;
    default:
        return DialogItemDefaultWorker(item, event, a, p);
    }
}

// Closes its dialog on Escape's key down (and says so); otherwise as the
// recording worker.
int32_t escapeClosingWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventKeyDown && a == 6) {
        received().push_back("close " + std::to_string(item->id));
        item->manager->DestroyItem(item);
        return kHandled;
    }
    return recordingWorker(item, event, a, p);
}

// The dialogs of the Escape list in its order, with their ids in the
// fixture's interface.
const std::pair<const char*, int> kEscapeList[] = {
    {"Help", 2000},      {"StartMsg", 4000}, {"QuestionMsgSmall", 5000}, {"QuestionMsgMiddle", 6000},
    {"QuestionMsgBig", 7000}, {"GlobalMap", 8000}, {"Quests", 3000}, {"Repair", 9000},
    {"ItemsAmount", 10000}, {"RobotBuyConfirm", 11000},
};
constexpr int kHeroPanelId = 12000;

// An interface of its own ahead of the sample one: a start menu whose pad
// covers the window, the dialogs of the Escape list and the hero's panel,
// each a bare root.
void writeFixtureInterface(const WorkingFolder& working)
{
    working.write("fixture/ui/ui.xml", R"(<Dialogs RootDir="ui/fixture/">
  <GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs>
</Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="ui/background"/><Resource Name="ui/cursor"/></Shaders>)");
    working.write("fixture/ui/fixture/rects.xml", R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/></Rectangles>)");
    std::vector<std::pair<std::string, int>> roots(std::begin(kEscapeList), std::end(kEscapeList));
    roots.emplace_back("ParamsHero", kHeroPanelId);
    std::string group = R"(<DialogsInfo>
  <StartMenu Id="1000"><NameFileDialog Value="start.xml"/></StartMenu>)";
    for (const auto& [name, id] : roots) {
        const std::string opening = "<" + name + " Id=\"" + std::to_string(id) + "\"";
        group += opening + "><NameFileDialog Value=\"" + name + ".xml\"/></" + name + ">";
        working.write("fixture/ui/fixture/" + name + ".xml", opening + " Worker=\"Menu_Main\"/>");
    }
    working.write("fixture/ui/fixture/group.xml", group + "</DialogsInfo>");
    working.write("fixture/ui/fixture/start.xml",
                  R"(<StartMenu Id="1000" Rect="All" Worker="Menu_Main"><Item Name="Pad" Rect="All" Worker="Menu_Main"/></StartMenu>)");
}

// The main screen running in a real window on the sample resources, its
// client's load held back on the worker until the test lets it finish.
class MainScreenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        writeFixtureInterface(working);
        files->setSearchPaths({working.path() + "fixture/", KORVANT_RESOURCES});
        received().clear();
        files->setWritablePath(working.path() + "data/");
        InstallUserDefaultData();
        WindowWidth = kScreenWidth;
        WindowHeight = kScreenHeight;
        SetLocalDateTimeSource(screenshotTime);
        crashReporter = openCrashReporterFixture(CRASH_FIXTURE_PATH);
        ASSERT_NE(crashReporter, nullptr);
        ASSERT_TRUE(LoadCrashReporter(CRASH_FIXTURE_PATH));
        engine::experimental::FrameBuffer::getOrCreateDefaultFBO(fixture.view())
            ->setClearColor(engine::Color4F(kClear / 255.0f, kClear / 255.0f, kClear / 255.0f, 1.0f));

        screen = gated.start(fixture);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(GlobalClient, nullptr);
        GlobalClient->dialogManager.GetWorkers().Add("Menu_Main", recordingWorker);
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

    // The client's load starts the sound on OpenAL's null output.
    engine::testing::ScopedEnvironment soundOutput{"ALSOFT_DRIVERS", "null"};
    // Engine time stands still: the frames' delta times are 0 and the
    // scheduler moves only by the ticks the tests give it.
    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kScreenWidth, kScreenHeight};
    WorkingFolder working;
    // After the window: it lets the worker go before the window goes.
    game::testing::GatedMainScreen gated;
    MainScreen* screen = nullptr;
    CrashReporterFixtureState* crashReporter = nullptr;
};

} // namespace

TEST_F(MainScreenGL, KeysBeforeTheClientRunsAreIgnoredWhileTheCommandBufferRuns)
{
    AddCommandText("create_menu Help;");
    fixture.drawFrame();
    tap(GLFW_KEY_ESCAPE);
    tap(GLFW_KEY_A);
    tap(GLFW_KEY_PRINT_SCREEN);
    AddCommandText("create_menu Quests;");
    fixture.drawFrame();
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(dialogs().screenshotRequested);
    // Each frame ran the buffer; the client's update did not run.
    EXPECT_EQ(TakeCommandText(), "");
    EXPECT_EQ(GlobalClient->interface.updateCalls, 0);
    EXPECT_EQ(GlobalClient->runState.load(), 0);
    EXPECT_EQ(crashReporter->customInfo, u"-Init");

    ASSERT_TRUE(runClient());
    EXPECT_TRUE(dialogs().IsOpen("StartMenu"));
    tap(GLFW_KEY_A);
    // The start menu's root holds the focus.
    EXPECT_EQ(received(), (std::vector<std::string>{"1000 19 124", "1000 20 124"}));
    const int updates = GlobalClient->interface.updateCalls;
    fixture.drawFrame();
    EXPECT_EQ(GlobalClient->interface.updateCalls, updates + 1);
    EXPECT_TRUE(std::filesystem::is_directory(working.path() + "logs"));
}

TEST_F(MainScreenGL, TheLoadStartsTheSoundAndReadsTheWorldResourcesAndTheRenderSettings)
{
    SoundPlayer::DestroyInstance();
    ASSERT_TRUE(runClient());
    EXPECT_TRUE(SoundPlayer::GetInstance()->IsEnabled());
    ASSERT_EQ(GetResourceRegistry(), &GlobalClient->resourceRegistry);
    EXPECT_EQ(GlobalClient->resourceRegistry.GetModels().Size(), 14);
    ASSERT_NE(GlobalClient->resourceRegistry.GetModels().GetName(1), nullptr);
    EXPECT_STREQ(GlobalClient->resourceRegistry.GetModels().GetName(1), "models/robot");
    // The sample's party colour, and the label mask sized to the window.
    EXPECT_FLOAT_EQ(GlobalClient->renderSettings.relationColors[RenderSettings::kInMyParty][0], 1.0f);
    EXPECT_EQ(GlobalClient->renderSettings.GetLabelMask().GetWidth(), kScreenWidth);
    // The volumes are the user's settings, half by default.
    EXPECT_EQ(ToolkitIntegerSetting("MusicVolume"), 50);
    GlobalClient->settings.soundVolume = 20;
    EXPECT_EQ(ToolkitIntegerSetting("SoundVolume"), 20);
    SoundPlayer::DestroyInstance();
}

TEST_F(MainScreenGL, TheSoundStaysOffWhenTheSettingsDisableIt)
{
    SoundPlayer::DestroyInstance();
    // The client read the store when it was made.
    GlobalClient->settings.disableSound = true;
    ASSERT_TRUE(runClient());
    EXPECT_FALSE(SoundPlayer::GetInstance()->IsEnabled());
    SoundPlayer::DestroyInstance();
}

TEST_F(MainScreenGL, EscapeGoesToTheFirstOpenDialogOfTheEscapeList)
{
    ASSERT_TRUE(runClient());
    ASSERT_TRUE(dialogs().OpenDialog("Quests"));
    ASSERT_TRUE(dialogs().OpenDialog("Help"));
    // The focus is elsewhere: only the Escape list can bring Help the key.
    dialogs().SetFocus(1001);
    received().clear();

    tap(GLFW_KEY_ESCAPE);
    EXPECT_EQ(received(), (std::vector<std::string>{"2000 19 6", "2000 20 6"}));

    received().clear();
    dialogs().CloseDialog("Help");
    dialogs().CloseDialog("Quests");
    tap(GLFW_KEY_ESCAPE);
    EXPECT_EQ(received(), (std::vector<std::string>{"1001 19 6", "1001 20 6"}));
}

// With every dialog of the list open, and the hero's panel under them,
// Escape goes to each in the list's order, whatever the order they opened
// in; then, as any key, to the focus: the hero's panel never gets it.
TEST_F(MainScreenGL, EscapeWalksItsListInOrderAndPassesTheHerosPanelBy)
{
    ASSERT_TRUE(runClient());
    ASSERT_TRUE(dialogs().OpenDialog("ParamsHero"));
    for (auto it = std::rbegin(kEscapeList); it != std::rend(kEscapeList); ++it)
        ASSERT_TRUE(dialogs().OpenDialog(it->first));
    dialogs().SetFocus(1001);
    for (const auto& [name, id] : kEscapeList) {
        SCOPED_TRACE(name);
        received().clear();
        tap(GLFW_KEY_ESCAPE);
        const std::string root = std::to_string(id);
        EXPECT_EQ(received(), (std::vector<std::string>{root + " 19 6", root + " 20 6"}));
        dialogs().CloseDialog(name);
    }
    received().clear();
    tap(GLFW_KEY_ESCAPE);
    EXPECT_EQ(received(), (std::vector<std::string>{"1001 19 6", "1001 20 6"}));
    EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
}

TEST_F(MainScreenGL, HeldEscapeClosesTheEscapeListsDialogsOneAfterAnother)
{
    ASSERT_TRUE(runClient());
    dialogs().GetWorkers().Add("Menu_Main", escapeClosingWorker);
    ASSERT_TRUE(dialogs().OpenDialog("Quests"));
    ASSERT_TRUE(dialogs().OpenDialog("Help"));
    received().clear();
    // Frames of 20 ms of engine time; the client's key repeat waits 500 ms,
    // then 90 ms more.
    const auto frames = [this](int milliseconds) {
        for (int t = 0; t < milliseconds; t += 20) {
            clock.advanceSeconds(0.02);
            fixture.drawFrame();
        }
    };

    key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    EXPECT_EQ(received(), (std::vector<std::string>{"close 2000"}));
    frames(500);
    EXPECT_TRUE(dialogs().IsOpen("Quests"));
    frames(200);
    EXPECT_EQ(received(), (std::vector<std::string>{"close 2000", "close 3000"}));
    EXPECT_FALSE(dialogs().IsOpen("Quests"));

    // Released, the key repeats no more.
    key(GLFW_KEY_ESCAPE, GLFW_RELEASE);
    EXPECT_FALSE(dialogs().GetKeyRepeat().IsHeld(6));
    ASSERT_TRUE(dialogs().OpenDialog("Help"));
    frames(1000);
    EXPECT_TRUE(dialogs().IsOpen("Help"));
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(MainScreenGL, TheConsoleOpensAndClosesDialogsByName)
{
    ASSERT_TRUE(runClient());
    AddCommandText("create_menu Help;cd_menu Quests\n");
    fixture.drawFrame();
    EXPECT_TRUE(dialogs().IsOpen("Help"));
    EXPECT_TRUE(dialogs().IsOpen("Quests"));
    // An open dialog stays as it is: its root is not rebuilt.
    DialogItem* help = dialogs().GetDialogInfo("Help")->openRoot;
    AddCommandText("create_menu Help;delete_menu Quests\n");
    fixture.drawFrame();
    EXPECT_EQ(dialogs().GetDialogInfo("Help")->openRoot, help);
    EXPECT_FALSE(dialogs().IsOpen("Quests"));
    AddCommandText("cd_menu Help;cd_menu Quests;unknown_word\n");
    fixture.drawFrame();
    EXPECT_FALSE(dialogs().IsOpen("Help"));
    EXPECT_TRUE(dialogs().IsOpen("Quests"));
    AddCommandText("delete_all_menu\n");
    fixture.drawFrame();
    EXPECT_FALSE(dialogs().IsOpen("Quests"));
    EXPECT_FALSE(dialogs().IsOpen("StartMenu"));
}

TEST_F(MainScreenGL, AnInterfaceThatDoesNotLoadEndsTheProgramInOrder)
{
    // No Dialogs element: the load fails on the worker; the main thread
    // shuts the game down and quits at the next frame instead of running.
    working.write("fixture/ui/ui.xml", R"(<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>)");
    gated.openGate();
    EXPECT_TRUE(game::testing::GatedMainScreen::tickUntil(fixture, [this] { return fixture.director()->isEnding(); }));
    EXPECT_EQ(GlobalClient, nullptr);
}

TEST_F(MainScreenGL, PrintScreensReleaseSavesOnePictureNamedByTheLocalTime)
{
    // The folder named by the localised "app_name" (the key, without a
    // localisation) in the user's pictures.
    engine::testing::ScopedEnvironment home("HOME", working.path().c_str());
    engine::testing::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ASSERT_TRUE(runClient());
    key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS);
    EXPECT_FALSE(dialogs().screenshotRequested);
    key(GLFW_KEY_PRINT_SCREEN, GLFW_RELEASE);
    EXPECT_TRUE(dialogs().screenshotRequested);

    const std::string folder = working.path() + "Pictures/app_name/";
    const std::string picture = folder + "2015.10.19 14-05-09.png";
    const auto deadline = Clock::now() + engine::testing::scaled(kDeadline);
    while (!std::filesystem::exists(picture) && Clock::now() < deadline) {
        fixture.drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_FALSE(dialogs().screenshotRequested);
    for (int frame = 0; frame < 5; ++frame)
        fixture.drawFrame();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(received().empty());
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
    EXPECT_TRUE(received().empty());
}

TEST_F(MainScreenGL, TheLeftButtonArrivesAsTouchesAndOtherButtonsAsThemselves)
{
    ASSERT_TRUE(runClient());
    engine::GLViewImpl* view = fixture.view();
    view->onCursorMove(30.0, 40.0);
    EXPECT_EQ(dialogs().pointerWindowPosition, engine::Vec2(30.0f, 40.0f));
    received().clear();
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    // The pad under the pointer, never the root (the first item drawn).
    EXPECT_EQ(received(), (std::vector<std::string>{"1001 5", "1001 7", "1001 8", "1001 10"}));

    // Window pixels with y downwards, once from the mouse and, while the
    // left button is held, once more from the touch, which moves nothing.
    received().clear();
    view->onCursorMove(35.7, 50.2);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    view->onCursorMove(60.0, 70.0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_EQ(received(), (std::vector<std::string>{"1001 13 5,10", "1001 5", "1001 13 25,20", "1001 7"}));
    EXPECT_EQ(dialogs().pointerWindowPosition, engine::Vec2(60.0f, 70.0f));

    received().clear();
    view->onScroll(0.0, 0.4);
    EXPECT_TRUE(received().empty());
    view->onScroll(0.0, 1.0);
    view->onScroll(0.0, -2.0);
    // The engine's scroll value has the opposite sign of the wheel's.
    EXPECT_EQ(received(), (std::vector<std::string>{"1001 14 1", "1001 15 1"}));
}

TEST_F(MainScreenGL, TheSplashShowsBehindTheMenusUntilTheGamePanelOpens)
{
    // Before the client runs, and behind the start and login menus.
    std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, kScreenWidth / 2, kScreenHeight / 2)));
    ASSERT_TRUE(runClient());
    frame = fixture.drawFrame();
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, kScreenWidth / 2, kScreenHeight / 2)));
    EXPECT_FLOAT_EQ(fixture.director()->getAnimationInterval(), 1.0f / 24.0f);

    GamePanelOpened panel;
    frame = fixture.drawFrame();
    const std::vector<uint8_t> pixel = fixture.pixelAt(frame, kScreenWidth / 2, kScreenHeight / 2);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{kClear, kClear, kClear, 255}));
}

TEST_F(MainScreenGL, TheOverlayTextShowsOverADarkBoxExactlyUnderItsLabel)
{
    auto clearAt = [](const std::vector<uint8_t>& pixel) {
        return pixel.size() == 4 && pixel[0] == kClear && pixel[1] == kClear && pixel[2] == kClear;
    };
    auto darkAt = [](const std::vector<uint8_t>& pixel) {
        return pixel.size() == 4 && pixel[0] < kClear - 60 && pixel[1] < kClear - 60 && pixel[2] < kClear - 60;
    };

    // The splash no longer covers the window.
    ASSERT_TRUE(runClient());
    GamePanelOpened panel;
    GlobalClient->overlayText.clear();
    std::vector<uint8_t> frame = fixture.drawFrame();
    for (int y = 0; y < kScreenHeight; y += 3) {
        for (int x = 0; x < kScreenWidth; x += 3)
            ASSERT_TRUE(clearAt(fixture.pixelAt(frame, x, y))) << x << "," << y;
    }

    // The client's update builds the text every frame: the frame rate's,
    // whose glyphs leave the corners of the label's box free.
    GlobalClient->settings.overlayMode = 1;
    fixture.drawFrame();
    frame = fixture.drawFrame();
    const std::string text = GlobalClient->overlayText;
    ASSERT_EQ(text, "FPS: 0.0");
    engine::Label* same = engine::Label::createWithTTF(text, "fonts/verdana.ttf", 9.0f);
    ASSERT_NE(same, nullptr);
    const float width = same->getContentSize().width;
    const float height = same->getContentSize().height;
    ASSERT_GT(height, 5.0f);

    // The box in window pixels from the bottom: x from 2 to 2 + width, y
    // from kScreenHeight - 2 - height to kScreenHeight - 2. Samples one pixel inside
    // and one pixel outside each edge.
    const float boxRight = 2.0f + width;
    const float boxBottom = static_cast<float>(kScreenHeight) - 2.0f - height;
    const int left = 2;
    const int right = static_cast<int>(std::floor(boxRight));
    const int top = kScreenHeight - 2;
    const int bottom = static_cast<int>(std::floor(boxBottom));
    const struct {
        int x;
        int y;
        bool dark;
    } samples[] = {
        {left, top - 1, true},      {right - 1, top - 1, true},  {left, bottom + 1, true},
        {right - 1, bottom + 1, true}, {left - 1, top - 1, false}, {right + 1, top - 1, false},
        {left, top, false},         {left, bottom - 1, false},   {right - 1, bottom - 1, false},
        {right + 1, bottom + 1, false}, {kScreenWidth / 2, kScreenHeight / 4, false},
    };
    for (const auto& s : samples) {
        const std::vector<uint8_t> pixel = fixture.pixelAt(frame, s.x, s.y);
        EXPECT_TRUE(s.dark ? darkAt(pixel) : clearAt(pixel)) << s.x << "," << s.y << (s.dark ? " dark" : " clear");
    }
}
