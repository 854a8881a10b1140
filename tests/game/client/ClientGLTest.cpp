#include "game/app/MainScreen.h"
#include "game/app/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/world/SpriteSheetManagerStandIn.h"
#include "game/world/ToolkitStandIn.h"
#include "tests/game/app/WorkingFolder.h"

#include "engine/2d/Scene.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

// Last: the X11 headers' macros (None, Success, ...) clash with other headers.
#include <X11/Xlib.h>

// The window library's X11 access (its native header wants more X headers
// than the tests need).
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

using engine::testing::DirectorGLFixture;
using game::testing::WorkingFolder;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Who saw the client go, and on which thread.
struct DestroyedWatch : Observer {
    explicit DestroyedWatch(Client& client)
        : Observer(&client)
    {
    }
    void OnNotify(int event, intptr_t, intptr_t) override
    {
        if (event == 0)
            thread = std::this_thread::get_id();
    }
    std::thread::id thread;
};

// The main screen in a real window; its client loads on the task pool's
// worker for other work once the test opens the gate in front of it.
class ClientGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({KORVANT_RESOURCES});
        files->createDirectory(working.path() + "data/");
        files->setWritablePath(working.path() + "data/");
        engine::UserDefault::destroyInstance();
        InstallUserDefaultData();
        engine::UserDefault::getInstance()->setBoolForKey("DisableSound", true);
        WindowWidth = kWidth;
        WindowHeight = kHeight;
        SpriteSheetManager::DestroyInstance();
    }

    void TearDown() override { openGate(); }

    void startScreen()
    {
        std::shared_future<void> gate = _gate.get_future().share();
        engine::AsyncTaskPool::getInstance()->enqueueTask(engine::AsyncTaskPool::TASK_OTHER, nullptr, nullptr,
                                                          [gate] { gate.wait(); });
        screen = MainScreen::create();
        ASSERT_NE(screen, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        fixture.director()->runWithScene(scene);
        fixture.drawFrame();
        ASSERT_NE(GlobalClient, nullptr);
    }

    void openGate()
    {
        if (!_gateOpen) {
            _gate.set_value();
            _gateOpen = true;
        }
    }

    // Main-thread ticks until the condition holds.
    template <class Done>
    bool tickUntil(Done done)
    {
        const auto deadline = Clock::now() + kDeadline;
        while (!done() && Clock::now() < deadline) {
            fixture.director()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    bool runClient()
    {
        openGate();
        return tickUntil([] { return !GlobalClient || GlobalClient->runState == 3; }) && GlobalClient;
    }

    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kWidth, kHeight};
    WorkingFolder working;
    MainScreen* screen = nullptr;

private:
    std::promise<void> _gate;
    bool _gateOpen = false;
};

} // namespace

TEST_F(ClientGL, TheClientRunsWithTheStartMenuOpenAndDrawsItsOwnCursor)
{
    startScreen();
    ASSERT_TRUE(runClient());
    Client& client = *GlobalClient;
    EXPECT_TRUE(client.dialogManager.IsOpen("StartMenu"));
    EXPECT_EQ(client.dialogManager.keyRepeat.firstDelay, 500);
    EXPECT_EQ(client.dialogManager.keyRepeat.repeatInterval, 90);
    EXPECT_TRUE(client.dialogManager.cursorOn);
    EXPECT_EQ(glfwGetInputMode(fixture.view()->getWindow(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_EQ(client.screenWidth, kWidth);
    EXPECT_STREQ(client.config.address, "127.0.0.1");

    // Frames now drive the client's update.
    const int updates = client.interface.updateCalls;
    fixture.drawFrame();
    EXPECT_EQ(client.interface.updateCalls, updates + 1);
}

TEST_F(ClientGL, WithoutItsConfigurationTheGameShutsDownOnTheMainThread)
{
    engine::testing::TempDir empty;
    engine::FileUtils::getInstance()->setSearchPaths({empty.path()});
    startScreen();
    DestroyedWatch watch(*GlobalClient);
    openGate();
    EXPECT_TRUE(tickUntil([] { return GlobalClient == nullptr; }));
    EXPECT_EQ(watch.thread, std::this_thread::get_id());
    // The screen goes on without a client.
    fixture.drawFrame();
}

TEST_F(ClientGL, LeavingBeforeTheStartMenuSavesNothing)
{
    startScreen();
    const int shutdowns = GetToolkitCallCounts().rendererShutdown;
    // The load may start while the screen leaves: the shutdown waits for it.
    openGate();
    fixture.director()->end();
    fixture.director()->mainLoop();
    EXPECT_EQ(GlobalClient, nullptr);
    EXPECT_GT(GetToolkitCallCounts().rendererShutdown, shutdowns);
    EXPECT_FALSE(std::filesystem::exists(working.path() + "data/UserDefault.xml"));
}

TEST_F(ClientGL, AStartMenuThatCannotOpenQuitsTheApplication)
{
    startScreen();
    GlobalClient->dialogManager.dialogs["StartMenu"].openable = false;
    const int layerDeletes = GetToolkitCallCounts().deleteWorldRenderGroups;
    openGate();
    EXPECT_TRUE(tickUntil([&] { return GetToolkitCallCounts().deleteWorldRenderGroups == layerDeletes + 1; }));
    EXPECT_EQ(GlobalClient->runState.load(), 2);
}

TEST_F(ClientGL, SavingKeepsTheStoredWindowPositionWhileTheWindowIsMinimised)
{
    GLFWwindow* window = fixture.view()->getWindow();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey("WinPosX", 123);
    store->setIntegerForKey("WinPosY", 45);
    glfwSetWindowPos(window, 40, 50);
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window, &x, &y);

    // Without a window manager nobody minimises the window: the test sets
    // the state a window manager would set.
    Display* display = glfwGetX11Display();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long iconic[2] = {3, 0};
    XChangeProperty(display, glfwGetX11Window(window), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XSync(display, False);
    ASSERT_TRUE(fixture.view()->isIconified());

    ClientSettings settings;
    settings.Load();
    settings.Save();
    EXPECT_EQ(store->getIntegerForKey("WinPosX", 0), 123);
    EXPECT_EQ(store->getIntegerForKey("WinPosY", 0), 45);

    XDeleteProperty(display, glfwGetX11Window(window), wmState);
    XSync(display, False);
    ASSERT_FALSE(fixture.view()->isIconified());
    settings.Save();
    EXPECT_EQ(store->getIntegerForKey("WinPosX", 0), x);
    EXPECT_EQ(store->getIntegerForKey("WinPosY", 0), y);
    EXPECT_TRUE(std::filesystem::exists(working.path() + "data/UserDefault.xml"));
}
