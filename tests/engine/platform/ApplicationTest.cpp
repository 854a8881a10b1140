/*
 * Drives Application::run through a test subclass whose launch callback and journal record the
 * order of start-up calls, using a fake clock and a test GL view whose close hook runs once per
 * loop pass. The hook is where each test steers the loop: it sets or advances the clock, reads the
 * view's swap and end counters, and returns true to stop. Scenes log enter, exit and cleanup into
 * a shared journal, so the teardown order can be checked after run returns. Further tests cover
 * language detection from the locale variables, saving and restoring the environment around it,
 * and openURL's filtering and its hand-off to a fake xdg-open found first on PATH.
 */
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGLView.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using engine::testing::FakeClock;
using engine::testing::GLTestContext;
using engine::testing::readFile;
using engine::testing::TempDir;
using engine::testing::TestGLView;

namespace {

// 166,666 is 10,000,000 / 60 ≈ 166,666.7 truncated, so all interval arithmetic below stays in
// whole ticks.
constexpr int64_t kInterval = 166'666; // 1/60 s in 10 MHz ticks
// A whole number of intervals, so the grid starts here.
constexpr int64_t kStart = 6000 * kInterval;

using Journal = std::vector<std::string>;

// Application subclass whose launch result comes from the launch callback; the journal records
// attrs and launch in the order run calls them.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override
    {
        journal.push_back("launch");
        // An unset callback counts as a failed launch, which the first test relies on.
        return launch ? launch() : false;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Sets 8-bit colour channels, a 24-bit depth buffer and an 8-bit stencil buffer; the first
    // test reads these back from GLView to show run calls this before launching.
    void initGLContextAttrs() override
    {
        journal.push_back("attrs");
        GLContextAttrs attrs;
        attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
        attrs.depthBits = 24;
        attrs.stencilBits = 8;
        GLView::setGLContextAttrs(attrs);
    }

    // Stands in for the game's start-up code; its result is the launch result.
    std::function<bool()> launch;
    Journal journal;
};

// Scene that logs its lifecycle callbacks into a journal it does not own, so the journal must
// outlive it; the tests expect enter, then exit, then cleanup when the director shuts down.
class JournalScene : public Scene {
public:
    static JournalScene* create(Journal* journal)
    {
        auto* scene = new JournalScene;
        scene->_journal = journal;
        // The journal is set before init, and the scene is returned autoreleased rather than owned
        // by the caller.
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        // Each override logs before calling the base, so the journal order matches the order the
        // engine calls them.
        _journal->push_back("enter");
        Scene::onEnter();
    }
    void onExit() override
    {
        _journal->push_back("exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        _journal->push_back("cleanup");
        Scene::cleanup();
    }

private:
    Journal* _journal = nullptr;
};

// What the delegate of the game does at launch: a view, the frame interval
// and the first scene.
TestGLView* launchWithView(float interval, Scene* scene)
{
    Director* director = Director::getInstance();
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    director->setOpenGLView(view);
    director->setAnimationInterval(interval);
    director->runWithScene(scene);
    // The view is returned so the caller can install the close hook that steers and ends the loop.
    return view;
}

// Saves the language variables and restores them when it goes.
class LanguageEnvironment {
public:
    // Records each variable in kNames order, keeping an unset one as nullopt so the destructor
    // unsets it instead of leaving it set.
    LanguageEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~LanguageEnvironment()
    {
        // Restores by index, relying on _saved holding one entry per kNames entry in the same
        // order.
        for (size_t i = 0; i < std::size(kNames); ++i)
            set(kNames[i], _saved[i] ? _saved[i]->c_str() : nullptr);
    }
    // A null value unsets the variable, which is how the test cases express an absent variable, as
    // distinct from setting it empty.
    static void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // Both the saving constructor and the restoring destructor walk this array, so its order ties
    // the two together.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> _saved;
};

// True when stat succeeds on the path; used to poll for the script's output and to check that the
// shell marker was never made.
bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

// With no launch callback, run returns 1; the journal shows the GL attributes were set before
// launch, and no director is left behind.
TEST(Application, RunReturnsOneWhenTheLaunchFails)
{
    TestApplication app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(app.journal, (Journal{"attrs", "launch"}));
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(GLView::getGLContextAttrs().stencilBits, 8);
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

// A launch that creates the director but attaches no view still counts as a failure, and no
// director is left once run returns.
TEST(Application, RunReturnsOneWhenTheLaunchAttachesNoView)
{
    TestApplication app;
    app.launch = [] {
        Director::getInstance();
        return true;
    };
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

// Trace: pass 1 sets exactly one interval, so no frame; pass 2 sets one tick more, so a frame is
// drawn with the grid at 1 interval; pass 3 sees 1 swap and sets 3.5 intervals minus a tick, well
// past the grid, so a frame comes at once and the grid resumes at 3; passes 4 and 5 are at most
// one interval past 3, so they wait; pass 6 draws at 4 intervals plus a tick; pass 7 sees 3 swaps
// and closes.
TEST(Application, FramesFollowTheGridOfTheInterval)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    FakeClock clock(kStart);
    Journal scenes;
    const int destroyedBefore = TestGLView::destroyedCount();

    // Clock readings of the loop's passes and the frames drawn after each.
    const std::vector<int64_t> readings = {
        kStart + kInterval,                         // exactly one interval: no frame
        kStart + kInterval + 1,                     // frame, on the grid at 1 interval
        kStart + kInterval + 5 * kInterval / 2 - 1, // the frame took 2.5 intervals: next at once
        kStart + 7 * kInterval / 2 + 1,             // grid resumes at 3 intervals: wait
        kStart + 4 * kInterval,                     // exactly one interval past the grid: wait
        kStart + 4 * kInterval + 1,                 // frame
    };
    // Swap count seen at each hook call; its size also counts the calls and indexes readings.
    std::vector<int> swapsBeforePass;
    // -1 marks that the closing call was never reached.
    int swapsAtClose = -1;
    int endsAtClose = -1;

    TestApplication app;
    app.launch = [&] {
        TestGLView* view = launchWithView(1.0f / 60.0f, JournalScene::create(&scenes));
        view->setWindowShouldCloseHook([&, view] {
            swapsBeforePass.push_back(view->swapCount());
            // Once all six readings are used, the seventh call records the counters and closes the
            // window.
            if (swapsBeforePass.size() > readings.size()) {
                swapsAtClose = view->swapCount();
                endsAtClose = view->endCount();
                return true;
            }
            // The index is size minus 1 because the count was just pushed, so the first call uses
            // readings[0].
            clock.set(readings[swapsBeforePass.size() - 1]);
            return false;
        });
        return true;
    };

    EXPECT_EQ(app.run(), 0);
    // Swaps seen before each pass; the last entry is after the last pass.
    EXPECT_EQ(swapsBeforePass, (std::vector<int>{0, 0, 1, 2, 2, 2, 3}));

    // Closing ran exactly one more main loop, and it purged instead of drawing.
    EXPECT_EQ(swapsAtClose, 3);
    // The view had not been ended when the close was seen.
    EXPECT_EQ(endsAtClose, 0);
    EXPECT_EQ(scenes, (Journal{"enter", "exit", "cleanup"}));
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    // Counted from the value before this test, so views destroyed by earlier tests don't matter;
    // shutdown destroyed exactly one.
    EXPECT_EQ(TestGLView::destroyedCount(), destroyedBefore + 1);
}

// Each pass advances two intervals, so a frame is always due. Passes 1 and 2 draw; pass 3 sees 2
// swaps and calls end; the next frame purges and ends the view without a swap; pass 4 sees
// endCount 1 with swaps still at 2, and the ended view then stops the loop.
TEST(Application, DirectorEndPurgesInTheNextFrameAndEndsTheLoop)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    FakeClock clock(kStart);
    Journal scenes;
    int passes = 0;
    int swapsAtEnd = -1;

    TestApplication app;
    app.launch = [&] {
        TestGLView* view = launchWithView(1.0f / 60.0f, JournalScene::create(&scenes));
        view->setWindowShouldCloseHook([&, view] {
            ++passes;
            // getInstanceIfExists is used so the hook never asks for a director after shutdown has
            // removed it.
            if (view->swapCount() == 2 && Director::getInstanceIfExists())
                Director::getInstanceIfExists()->end();
            if (view->endCount() == 1)
                swapsAtEnd = view->swapCount();
            clock.advance(2 * kInterval);
            return false;
        });
        return true;
    };

    EXPECT_EQ(app.run(), 0);
    // Two drawn frames, one purging frame, then the ended view closed the loop.
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(swapsAtEnd, 2);
    EXPECT_EQ(scenes, (Journal{"enter", "exit", "cleanup"}));
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

// An interval of 0 is below one clock tick, so every pass draws: the hook sees 0, 1, 2 and then 3
// swaps, and closes on the fourth call.
TEST(Application, IntervalBelowOneTickPacesEveryPass)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    FakeClock clock(kStart);
    Journal scenes;
    int swaps = 0;

    TestApplication app;
    app.launch = [&] {
        TestGLView* view = launchWithView(0.0f, JournalScene::create(&scenes));
        view->setWindowShouldCloseHook([&, view] {
            swaps = view->swapCount();
            clock.advance(2);
            return swaps == 3;
        });
        return true;
    };

    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(swaps, 3);
}

// Precedence as the cases show it: a non-empty LANGUAGE wins, and from a colon list its first
// entry is taken; an empty LANGUAGE is skipped; LC_ALL and LC_MESSAGES win over LANG; C, POSIX and
// unset give English. An unknown two-letter code keeps its code but maps to ENGLISH, a longer or
// non-letter code gives en, and case is ignored.
TEST(Application, LanguageComesFromTheLocaleVariables)
{
    // Restores the caller's locale variables when the test ends, since the loop leaves the last
    // case's values set.
    LanguageEnvironment saved;
    TestApplication app;
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LanguageType expected;
        const char* code;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, nullptr, LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "C", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", LanguageType::ENGLISH, "en"},
        {nullptr, "POSIX", nullptr, "ru_RU.UTF-8", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", LanguageType::RUSSIAN, "ru"},
        {nullptr, nullptr, nullptr, "ru", LanguageType::RUSSIAN, "ru"},
        {"uk:ru", nullptr, nullptr, "en_US.UTF-8", LanguageType::UKRAINIAN, "uk"},
        {"", nullptr, "de_DE@euro", "fr_FR", LanguageType::GERMAN, "de"},
        {nullptr, "pt_BR.UTF-8", nullptr, nullptr, LanguageType::PORTUGUESE, "pt"},
        {nullptr, nullptr, nullptr, "nb_NO.UTF-8", LanguageType::NORWEGIAN, "nb"},
        {nullptr, nullptr, nullptr, "zh_CN.GB2312", LanguageType::CHINESE, "zh"},
        {nullptr, nullptr, nullptr, "EN_gb", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "xx_YY", LanguageType::ENGLISH, "xx"},
        {nullptr, nullptr, nullptr, "fil_PH", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, "1a", LanguageType::ENGLISH, "en"},
    };
    for (const Case& c : cases) {
        LanguageEnvironment::set("LANGUAGE", c.language);
        LanguageEnvironment::set("LC_ALL", c.lcAll);
        LanguageEnvironment::set("LC_MESSAGES", c.lcMessages);
        LanguageEnvironment::set("LANG", c.lang);
        EXPECT_EQ(app.getCurrentLanguage(), c.expected) << (c.lang ? c.lang : "-");
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << (c.lang ? c.lang : "-");
    }
    EXPECT_EQ(app.getTargetPlatform(), 0);
}

// Each input is refused: non-web schemes, an option-like argument, a scheme missing its double
// slash, and addresses holding a newline, a tab or DEL.
TEST(Application, OpenURLRefusesAnythingButWebAddresses)
{
    TestApplication app;
    for (const char* url : {"", "ftp://example.test/", "file:///etc/passwd", "javascript:alert(1)",
                            "-h", "http:/example.test", "https://example.test/\nsecond", "http://a\tb",
                            "https://example.test/\x7f"}) {
        EXPECT_FALSE(app.openURL(url)) << url;
    }
    // Built with an explicit length of 11 so the NUL byte stays inside the string instead of
    // ending it.
    EXPECT_FALSE(app.openURL(std::string("https://a\0b", 11)));
}

// A script named xdg-open, placed first on PATH, writes its argument count and then each argument
// on its own line. The address is full of shell syntax, so a count of 1, the exact text and no
// marker file together show it was passed as one argument with no shell expanding it. The
// upper-case scheme is accepted.
TEST(Application, OpenURLHandsTheAddressToXdgOpenAsOneArgument)
{
    TempDir dir;
    const std::string output = dir.path() + "args.txt";
    const std::string marker = dir.path() + "shell-ran";
    // Writing to a .tmp file and then renaming it makes the output appear complete in one step, so
    // the polling below never reads a half-written file.
    const std::string script = dir.write("bin/xdg-open",
                                         "#!/bin/sh\n"
                                         "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
                                             + output + ".tmp'\nmv '" + output + ".tmp' '" + output + "'\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);

    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // Prepends the script's directory so this xdg-open is found before any installed one.
    setenv("PATH", (dir.path() + "bin:" + savedPath).c_str(), 1);

    TestApplication app;
    const std::string url = "HTTPS://example.test/a b?q=$(touch " + marker + ")&x=`id`;echo 'hi'|cat";
    const bool started = app.openURL(url);
    // PATH is restored before asserting, so a failed start does not leave the changed PATH for
    // later tests.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started);

    // Polls every 10 ms for up to 10 s, since the opener runs as a separate process and may finish
    // after openURL returns.
    engine::testing::waitFor([&] { return fileExists(output); },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
                             std::chrono::seconds(10));
    EXPECT_EQ(readFile(output), "1\n" + url + "\n");
    EXPECT_FALSE(fileExists(marker));
}
