#include "game/app/AppDelegate.h"
#include "game/client/QuitApplication.h"

#include "game/screens/LoadingSplash.h"
#include "game/app/MainScreen.h"
#include "game/base/StartupValues.h"
#include "game/app/UpdateScreen.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/SoundPlayer.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/render3d/ToolkitState.h"
#include "tests/game/app/WorkingFolder.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/support/GLDriver.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using game::testing::ScopedEnvironment;
using game::testing::WorkingFolder;

namespace {

// The delegate launched as the program launches it, with the user's data
// in a folder of the test's own and a working folder of its own.
class AppDelegateGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!engine::testing::initWindowSystem(error)) {
            if (engine::testing::GLTestContext::required())
                FAIL() << "no display: " << error;
            GTEST_SKIP() << "no display: " << error;
        }
        writable = engine::FileUtils::getInstance()->getWritablePath();
        ASSERT_EQ(writable.rfind(data.path(), 0), 0u) << writable;
    }

    void TearDown() override { purge(); }

    void writeSettings(const std::string& elements) const
    {
        data.write(writable.substr(data.path().size()) + "UserDefault.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n" + elements
                       + "</userDefaultRoot>\n");
    }

    // Hidden windows: the tests need no focus of the display.
    static void hideWindows()
    {
        glfwInit();
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    }

    bool launch(AppDelegate& app)
    {
        hideWindows();
        InstallUserDefaultData();
        app.initGLContextAttrs();
        const bool launched = app.applicationDidFinishLaunching();
        if (launched)
            engine::testing::keepGLDriversLoaded();
        return launched;
    }

    // The application loop's last frame.
    static void purge()
    {
        if (engine::Director* director = engine::Director::getInstanceIfExists()) {
            director->end();
            director->mainLoop();
        }
    }

    static engine::GLViewImpl* view()
    {
        return dynamic_cast<engine::GLViewImpl*>(engine::Director::getInstance()->getOpenGLView());
    }

    engine::testing::TempDir data;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path()};
    WorkingFolder working;
    std::string writable;
};

} // namespace

TEST_F(AppDelegateGL, OpensTheWindowAtTheStoredResolution)
{
    struct Case {
        const char* mode;
        int width;
        int height;
    };
    const Case cases[] = {{"13", 1600, 1024}, {"14", 800, 600}, {"-1", 800, 600}, {"4", 800, 600}};
    for (const Case& c : cases) {
        writeSettings(std::string("<ResolutionMode type=\"int\">") + c.mode + "</ResolutionMode>\n");
        AppDelegate app;
        ASSERT_TRUE(launch(app)) << c.mode;
        EXPECT_EQ(WindowWidth, c.width) << c.mode;
        EXPECT_EQ(WindowHeight, c.height) << c.mode;
        EXPECT_EQ(view()->getFrameSize().width, static_cast<float>(c.width)) << c.mode;
        EXPECT_EQ(view()->getFrameSize().height, static_cast<float>(c.height)) << c.mode;
        purge();
        engine::UserDefault::destroyInstance();
    }
}

TEST_F(AppDelegateGL, AsksForTheStoredMultisampleCountAndNoneForZero)
{
    for (const char* level : {"0", "2"}) {
        engine::GLViewImpl::antialiasingSamples = 99;
        writeSettings(std::string("<AntialiasingLevel type=\"int\">") + level + "</AntialiasingLevel>\n");
        AppDelegate app;
        ASSERT_TRUE(launch(app)) << level;
        EXPECT_EQ(engine::GLViewImpl::antialiasingSamples, std::stoi(level));
        purge();
        engine::UserDefault::destroyInstance();
    }
    engine::GLViewImpl::antialiasingSamples = 0;
}

TEST_F(AppDelegateGL, WithTheMarkerTheWorkingFolderIsTheRootAndTheMainScreenRuns)
{
    working.write(".skip-update", "");
    AppDelegate app;
    ASSERT_TRUE(launch(app));
    EXPECT_FALSE(app.updateNeeded);

    const std::string root = working.path() + "game/";
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{root + "platforms/user/", root + "platforms/win32/", root}));
    EXPECT_EQ(engine::FileUtils::getInstance()->getDefaultResourceRootPath(), root);

    engine::Director* director = engine::Director::getInstance();
    director->drawScene();
    ASSERT_NE(director->getRunningScene(), nullptr);
    int screens = 0;
    for (engine::Node* child : director->getRunningScene()->getChildren())
        screens += dynamic_cast<MainScreen*>(child) ? 1 : 0;
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(std::filesystem::is_directory(working.path() + "logs"));

    // The splash holds 1/24 s while the client loads; released, the frame
    // interval of the settings comes back.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 24.0f);
    GetLoadingSplash()->ReleaseFrameInterval();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
}

TEST_F(AppDelegateGL, WithoutTheMarkerTheWritableFoldersGameIsCreatedAndIsTheRoot)
{
    writeSettings("<UseMaxFps type=\"bool\">true</UseMaxFps>\n");
    AppDelegate app;
    ASSERT_TRUE(launch(app));
    EXPECT_TRUE(app.updateNeeded);

    const std::string root = writable + "game/";
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{root + "platforms/user/", root + "platforms/win32/", root}));

    // The update screen comes first; here it finds no update server.
    const std::string previousServer = UpdateServerAddress;
    {
        engine::testing::HttpsTestServer gone;
        UpdateServerAddress = gone.url("");
    }
    // The first frame puts the scene on the stage, the second ticks it.
    engine::Director* director = engine::Director::getInstance();
    director->drawScene();
    director->drawScene();
    UpdateServerAddress = previousServer;
    ASSERT_NE(director->getRunningScene(), nullptr);
    int screens = 0;
    for (engine::Node* child : director->getRunningScene()->getChildren())
        screens += dynamic_cast<UpdateScreen*>(child) ? 1 : 0;
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(std::filesystem::exists(root + "project.manifest"));
    // Nothing holds the frame interval while the update runs.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.001f);
}

namespace {

std::vector<int> s_previousFocusCalls;

void previousFocusCallback(GLFWwindow*, int focused)
{
    s_previousFocusCalls.push_back(focused);
}

} // namespace

TEST_F(AppDelegateGL, FocusPausesAndResumesTheMusicThenCallsThePreviousCallback)
{
    hideWindows();
    InstallUserDefaultData();
    AppDelegate app;
    app.initGLContextAttrs();
    ASSERT_NE(app.createGLView(), nullptr);
    engine::testing::keepGLDriversLoaded();
    GLFWwindow* window = view()->getWindow();
    glfwSetWindowFocusCallback(window, previousFocusCallback);
    app.setupSearchPaths();
    // Minimising no longer reports anything: the iconify callback is gone.
    EXPECT_EQ(glfwSetWindowIconifyCallback(window, nullptr), nullptr);

    s_previousFocusCalls.clear();
    // The player pauses only once enabled; OpenAL's null output needs no
    // sound card.
    setenv("ALSOFT_DRIVERS", "null", 1);
    SoundPlayer* player = SoundPlayer::GetInstance();
    ASSERT_TRUE(player->Enable(false));
    OnWindowFocus(window, 0);
    EXPECT_TRUE(player->IsPaused());
    OnWindowFocus(window, 1);
    EXPECT_FALSE(player->IsPaused());
    EXPECT_EQ(s_previousFocusCalls, (std::vector<int>{0, 1}));

    // Installed again on the same window, the callback does not call itself.
    app.setupSearchPaths();
    OnWindowFocus(window, 0);
    EXPECT_TRUE(player->IsPaused());
    unsetenv("ALSOFT_DRIVERS");
}

// The client loads on the task pool's worker, which enables the sound
// player there, while the focus callback pauses and resumes the player on
// the main thread as the pointer moves in and out of the window. A
// ThreadSanitizer build sees any pair of their accesses left unordered.
TEST_F(AppDelegateGL, TheFocusComesAndGoesWhileTheClientLoads)
{
    working.write(".skip-update", "");
    std::filesystem::create_directory_symlink(KORVANT_RESOURCES, working.path() + "game");
    ScopedEnvironment soundOutput{"ALSOFT_DRIVERS", "null"};
    SoundPlayer::DestroyInstance();
    {
        AppDelegate app;
        ASSERT_TRUE(launch(app));
        GLFWwindow* window = view()->getWindow();
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        auto running = [] { return GlobalClient && GlobalClient->runState == 3; };
        const auto deadline = std::chrono::steady_clock::now() + engine::testing::scaled(std::chrono::seconds(60));
        int changes = 0;
        while (GlobalClient && !running() && std::chrono::steady_clock::now() < deadline) {
            OnWindowFocus(window, 0);
            OnWindowFocus(window, 1);
            ++changes;
            scheduler->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(running());
        EXPECT_GT(changes, 0);
        // The window has the focus: the sound is on and plays.
        SoundPlayer* player = SoundPlayer::GetInstance();
        EXPECT_TRUE(player->IsEnabled());
        EXPECT_FALSE(player->IsPaused());
        OnWindowFocus(window, 0);
        EXPECT_TRUE(player->IsPaused());
        OnWindowFocus(window, 1);
        EXPECT_FALSE(player->IsPaused());
        // The application loop's last frame, then the delegate goes.
        purge();
    }
    EXPECT_EQ(GlobalClient, nullptr);
}

// The interface's sprite sheets end with the delegate.
TEST_F(AppDelegateGL, TeardownDeletesTheSpriteSheetManager)
{
    working.write("SpriteSheet.xml",
                  "<SpriteSheets enable=\"1\"><Sheet FilePlist=\"a.plist\" FileTexture=\"a.png\"/></SpriteSheets>");
    {
        AppDelegate app;
        ASSERT_TRUE(SpriteSheetManager::GetInstance()->Load(working.path() + "/SpriteSheet.xml"));
        ASSERT_EQ(SpriteSheetManager::GetInstance()->GetSheets().size(), 1u);
    }
    // One asked for afterwards is made anew, without the sheets.
    EXPECT_TRUE(SpriteSheetManager::GetInstance()->GetSheets().empty());
    SpriteSheetManager::DestroyInstance();
}

TEST_F(AppDelegateGL, QuitApplicationEndsTheRunWithExitCodeZero)
{
    working.write(".skip-update", "");
    hideWindows();
    int result = -1;
    {
        AppDelegate app;
        InstallUserDefaultData();
        // Queued before the run: the first frame's scheduler tick quits.
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([] {
            engine::testing::keepGLDriversLoaded();
            // Made now, so that quitting has layers to delete.
            GetWorldRenderGroups();
            EXPECT_TRUE(Toolkit().ready);
            QuitApplication();
        });
        result = app.run();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine::Director::getInstanceIfExists(), nullptr);
    // The main screen left the stage and shut the game down with the toolkit.
    EXPECT_FALSE(Toolkit().ready);
}
