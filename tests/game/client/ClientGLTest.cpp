/*
 * Runs the game client against a real GL window, once through the whole main screen and once
 * through the client load alone. ClientGL starts the main screen with its loading worker held
 * behind a gate. Each test can then check the state before the load, open the gate, and tick
 * frames until the client is running, gone or ending. ClientStartGL builds on the shared client
 * fixture in a window of its own and calls StartClientSession and its completion directly,
 * updating the scheduler so sheets decoded on the worker can finish on the main thread.
 */
#include "game/app/MainScreen.h"
#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/ToolkitState.h"
#include "tests/game/client/ClientFixture.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/app/WorkingFolder.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SampleClientSetup.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// Last: the X11 headers' macros (None, Success, ...) clash with other headers.
#include <X11/Xlib.h>

// The window library's X11 access (its native header wants more X headers
// than the tests need).
extern "C" Display* glfwGetX11Display(void);
// Declared by hand so the minimised-window test can set an X property on the window the engine
// created.
extern "C" Window glfwGetX11Window(GLFWwindow* window);

using engine::testing::DirectorGLFixture;
using game::testing::WorkingFolder;

namespace {

// The window size in pixels; the tests expect the client's screen width to equal it.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The main screen in a real window; its client loads on the task pool's
// worker for other work once the test opens the gate in front of it.
class ClientGL : public ::testing::Test {
protected:
    // The window size globals are set before the screen starts, since the client takes its screen
    // size when it loads.
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        game::testing::UseSampleResources(KORVANT_RESOURCES, working.path());
        WindowWidth = kWidth;
        WindowHeight = kHeight;
    }

    // Opens the gate again in case a test never did, so a worker waiting behind it is let go
    // before the members are torn down.
    void TearDown() override { gated.openGate(); }

    void startScreen()
    {
        ASSERT_NE(gated.start(fixture), nullptr);
        ASSERT_NE(GlobalClient, nullptr);
    }
    void openGate() { gated.openGate(); }
    template <class Done>
    bool tickUntil(Done done)
    {
        return game::testing::GatedMainScreen::tickUntil(fixture, done);
    }
    bool runClient() { return gated.runClient(fixture); }

    // Declared first, so it is constructed before the window and destroyed after every other
    // member.
    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kWidth, kHeight};
    WorkingFolder working;
    // After the window: it lets the worker go before the window goes.
    game::testing::GatedMainScreen gated;
};

} // namespace

TEST_F(ClientGL, TheClientRunsWithTheStartMenuOpenAndDrawsItsOwnCursor)
{
    startScreen();
    ASSERT_TRUE(runClient());
    Client& client = *GlobalClient;
    EXPECT_TRUE(client.dialogManager.IsOpen("StartMenu"));
    // The key repeat set by the load: first repeat after 500, then one every 90.
    EXPECT_EQ(client.dialogManager.GetKeyRepeat().firstDelay, 500);
    EXPECT_EQ(client.dialogManager.GetKeyRepeat().interval, 90);
    EXPECT_TRUE(client.dialogManager.cursorOn);
    // The client draws its own cursor, so the system cursor is hidden in the window.
    EXPECT_EQ(glfwGetInputMode(fixture.view()->getWindow(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_EQ(client.screenWidth, kWidth);
    EXPECT_STREQ(client.config.address, "127.0.0.1");

    // Frames now drive the client's update.
    const int updates = client.interface.updateCalls;
    // One drawn frame must call the interface's update exactly once more.
    fixture.drawFrame();
    EXPECT_EQ(client.interface.updateCalls, updates + 1);
}

TEST_F(ClientGL, WithoutItsConfigurationTheGameShutsDownOnTheMainThread)
{
    // With the search paths pointed at an empty folder, the load finds no client configuration and
    // fails.
    engine::testing::TempDir empty;
    engine::FileUtils::getInstance()->setSearchPaths({empty.path()});
    startScreen();
    std::vector<std::string> events;
    game::testing::RecordingObserver watch(GlobalClient, "client", events);
    std::thread::id destroyedOn;
    // Event 0 is what the client sends its observers when it goes; its thread is recorded to show
    // the destruction runs on the main thread, not on the loading worker.
    watch.action = [&destroyedOn](int event) {
        if (event == 0)
            destroyedOn = std::this_thread::get_id();
    };
    openGate();
    // Frames are ticked until the failed load's shutdown, posted to the main thread, has destroyed
    // the client.
    EXPECT_TRUE(tickUntil([] { return GlobalClient == nullptr; }));
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
    // The program ends at the next frame; until then the screen draws on
    // without a client.
    EXPECT_TRUE(fixture.director()->isEnding());
    fixture.drawFrame();
}

TEST_F(ClientGL, LeavingBeforeTheStartMenuSavesNothing)
{
    startScreen();
    EXPECT_TRUE(Toolkit().ready);
    // The load may start while the screen leaves: the shutdown waits for it.
    openGate();
    // end() only asks the director to stop; the following mainLoop performs the ending, which
    // waits for a load that may have started.
    fixture.director()->end();
    fixture.director()->mainLoop();
    EXPECT_EQ(GlobalClient, nullptr);
    EXPECT_FALSE(Toolkit().ready);
    // The client never reached its running state, so the settings store is never written;
    // ShutdownSavesTheSettingsOnlyOnceRunning checks the same rule without a screen.
    EXPECT_FALSE(std::filesystem::exists(working.path() + "data/UserDefault.xml"));
}

TEST_F(ClientGL, AStartMenuThatCannotOpenQuitsTheApplication)
{
    // An interface whose start menu has no layout.
    game::testing::writeFixtureInterface(working);
    // Removing the layout of dialog 1000 makes opening the start menu fail while the rest of the
    // interface still loads.
    std::filesystem::remove(working.path() + "ui/fixture/start.xml");
    // The working folder is searched first, so its broken interface is found before the sample
    // one.
    engine::FileUtils::getInstance()->setSearchPaths({working.path(), KORVANT_RESOURCES});
    startScreen();
    openGate();
    // The client stays alive in run state 2 here, never reaching 3, the state the running tests
    // reach.
    ASSERT_TRUE(tickUntil([] { return GlobalClient && GlobalClient->runState == 2; }));
    EXPECT_FALSE(GlobalClient->dialogManager.IsOpen("StartMenu"));
    // The next main loop is the director's last.
    EXPECT_TRUE(fixture.director()->isEnding());
}

TEST_F(ClientGL, SavingKeepsTheStoredWindowPositionWhileTheWindowIsMinimised)
{
    GLFWwindow* window = fixture.view()->getWindow();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The stored position that Save must keep while the window is minimised.
    store->setIntegerForKey("WinPosX", 123);
    store->setIntegerForKey("WinPosY", 45);
    glfwSetWindowPos(window, 40, 50);
    int x = 0;
    int y = 0;
    // Once the window is no longer minimised, Save is expected to store exactly the position read
    // here, not the values passed above.
    glfwGetWindowPos(window, &x, &y);

    // Without a window manager nobody minimises the window: the test sets
    // the state a window manager would set.
    Display* display = glfwGetX11Display();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long iconic[2] = {3, 0};
    // WM_STATE is written as two 32-bit items, replacing any earlier value; XSync flushes the
    // request so isIconified sees it at once.
    XChangeProperty(display, glfwGetX11Window(window), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XSync(display, False);
    ASSERT_TRUE(fixture.view()->isIconified());

    // Load comes before Save so the settings write back the values read from the store.
    ClientSettings settings;
    settings.Load();
    settings.Save();
    EXPECT_EQ(store->getIntegerForKey("WinPosX", 0), 123);
    EXPECT_EQ(store->getIntegerForKey("WinPosY", 0), 45);

    // Removing the property makes the window count as not minimised again, so the next Save writes
    // the current position.
    XDeleteProperty(display, glfwGetX11Window(window), wmState);
    XSync(display, False);
    ASSERT_FALSE(fixture.view()->isIconified());
    settings.Save();
    EXPECT_EQ(store->getIntegerForKey("WinPosX", 0), x);
    EXPECT_EQ(store->getIntegerForKey("WinPosY", 0), y);
    EXPECT_TRUE(std::filesystem::exists(working.path() + "data/UserDefault.xml"));
}

namespace {

// The client load without the main screen, in a window of its own: the
// start menu needs the game's shader programs.
class ClientStartGL : public game::testing::ClientFixture {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(window);
        ClientFixture::SetUp();
    }

    // Writes a sheet list with count entries s0 to s(count-1); count 2 gives s0.plist/s0.png and
    // s1.plist/s1.png under textures/atlas/. The enable text is copied as given into the enable
    // attribute.
    void writeSheets(const char* enable, int count)
    {
        std::string sheets;
        for (int i = 0; i < count; ++i)
            sheets += "<Sheet FilePlist=\"s" + std::to_string(i) + ".plist\" FileTexture=\"s" + std::to_string(i)
                      + ".png\"/>";
        folder.write("textures/atlas/SpriteSheet.xml", std::string("<SpriteSheets enable=\"") + enable
                                                           + "\" Root=\"textures/atlas/\">" + sheets + "</SpriteSheets>");
    }

    DirectorGLFixture window{kWidth, kHeight};
};

// True once the game's shader program is in the engine's program cache under kShaderCommon.
bool fogShadersRegistered()
{
    return engine::GLProgramCache::getInstance()->getGLProgram(kShaderCommon) != nullptr;
}

} // namespace

TEST_F(ClientStartGL, WithoutSheetsToLoadTheStartMenuOpensAtOnce)
{
    copySamples({"ClientRenderSettings.xml"});
    for (const char* enable : {"1", "0"}) {
        // Two ways to have nothing to load: sheets enabled with an empty list ("1" with 0 sheets),
        // and sheets disabled though two are listed ("0" with 2). Both cases must reach run state
        // 3 right after loadClient.
        writeSheets(enable, std::string(enable) == "1" ? 0 : 2);
        makeClient();
        ASSERT_TRUE(loadClient());
        EXPECT_EQ(client().runState.load(), 3) << enable;
        EXPECT_TRUE(client().dialogManager.IsOpen("StartMenu"));
        // The sample's party colour: the render settings were read.
        EXPECT_FLOAT_EQ(client().renderSettings.relationColors[RenderSettings::kInMyParty][0], 1.0f);
        EXPECT_TRUE(fogShadersRegistered());
        // Ends this client so the next case's makeClient starts from a new one.
        ShutdownGame();
    }
}

TEST_F(ClientStartGL, TheStartMenuWaitsForEverySheet)
{
    writeSheets("1", 2);
    // Both sheets are copies of the sample hud atlas, so each decodes to real frames.
    for (const char* name : {"s0", "s1"}) {
        const std::string atlas = std::string(KORVANT_RESOURCES) + "textures/atlas/hud";
        folder.write(std::string("textures/atlas/") + name + ".plist", engine::testing::readFile(atlas + ".plist"));
        folder.write(std::string("textures/atlas/") + name + ".png", engine::testing::readFile(atlas + ".png"));
    }
    makeClient();
    ASSERT_TRUE(loadClient());
    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    ASSERT_EQ(sheets->GetSheets().size(), 2u);
    EXPECT_EQ(sheets->GetSheets()[1].texture, "textures/atlas/s1.png");
    // The sheets decode on the worker: nothing is open before they are in.
    EXPECT_EQ(client().runState.load(), 1);
    EXPECT_FALSE(client().dialogManager.IsOpen("StartMenu"));
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Each update runs the main-thread functions the worker posted; the wait ends once the last
    // sheet has put the client in state 3.
    ASSERT_TRUE(engine::testing::waitFor([&] { return client().runState.load() == 3; },
                                         [&] { scheduler->update(0.016f); }));
    EXPECT_TRUE(sheets->AllLoaded());
    EXPECT_TRUE(client().dialogManager.IsOpen("StartMenu"));
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("hud/mark"), nullptr);
}

TEST_F(ClientStartGL, TheSampleSheetsLoadBeforeTheStartMenu)
{
    copySamples({"textures/atlas/SpriteSheet.xml", "textures/atlas/hud.plist", "textures/atlas/hud.png"});
    makeClient();
    ASSERT_TRUE(loadClient());
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    ASSERT_TRUE(engine::testing::waitFor([&] { return client().runState.load() == 3; },
                                         [&] { scheduler->update(0.016f); }));
    engine::Sprite* mark = SpriteSheetManager::GetInstance()->CreateSprite("hud/mark");
    ASSERT_NE(mark, nullptr);
    // The frame's width in the sample hud atlas.
    EXPECT_EQ(mark->getContentSize().width, 14.0f);
}

TEST_F(ClientStartGL, ShutdownSavesTheSettingsOnlyOnceRunning)
{
    const std::string file = folder.path() + "data/UserDefault.xml";
    makeClient();
    // StartClientSession alone leaves the client in run state 1, and shutting that client down
    // writes no store file.
    ASSERT_TRUE(StartClientSession());
    ShutdownGame();
    EXPECT_FALSE(std::filesystem::exists(file));

    makeClient();
    ASSERT_TRUE(loadClient());
    ASSERT_EQ(client().runState.load(), 3);
    // Changed after reaching state 3, so the saved store can be checked for the client's own
    // values.
    client().interface.viewMode = 1;
    client().settings.soundVolume = 33;
    ShutdownGame();
    EXPECT_EQ(GlobalClient, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("SoundVolume", 0), 33);
}

