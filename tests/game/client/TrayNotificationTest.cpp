/*
 * Tests tray notifications for a minimised window. ShowTrayNotification runs a notifier for each
 * title on its own thread, and TrayNotificationsShowing counts those still running. A click
 * answered as "default" restores the window on the main thread once the scheduler is pumped. The
 * TrayNotification fixture swaps the hooks for a RecordingNotifier that blocks each run until the
 * test answers for its title, so the test decides when each thread ends; finish gives the answer
 * and pumps until the count drops. XDG_RUNTIME_DIR points at a temporary folder that holds each
 * title's lock file, and the NotifySend tests run RunNotifySend against a fake notify-send script
 * put first on PATH.
 */
#include "game/client/TrayNotification.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::testing::readFile;
using engine::testing::ScopedEnvironment;
using engine::testing::TempDir;
using engine::testing::waitFor;

namespace {

// A notifier that records each run and keeps it showing until the test
// answers for its title.
class RecordingNotifier {
public:
    // One call to the notifier, kept so a test can check what was shown and with which expiry.
    struct Run {
        std::string title;
        std::string text;
        int expiryMs;
    };

    // Called on a notification thread: it records the run, then blocks until answer() stores an
    // action for this title.
    std::string show(const std::string& title, const std::string& text, int expiryMs)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _runs.push_back({title, text, expiryMs});
        // The predicate also covers an answer given before the wait begins, and any wakeup meant
        // for another title.
        _changed.wait(lock, [&] { return _answers.count(title) > 0; });
        const std::string answer = _answers[title];
        // Erasing the answer makes a later run of the same title wait for a new answer instead of
        // reusing this one.
        _answers.erase(title);
        return answer;
    }

    void answer(const std::string& title, const std::string& action)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _answers[title] = action;
        }
        // notify_all, because threads for several titles may wait on the one condition variable;
        // the lock is released first.
        _changed.notify_all();
    }

    // Returns a copy made under the lock, so the test can read the runs while threads are still
    // adding to them.
    std::vector<Run> runs()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _runs;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Run> _runs;
    // Keyed by title, so there is at most one pending answer for each title.
    std::map<std::string, std::string> _answers;
};

class TrayNotification : public ::testing::Test {
protected:
    void SetUp() override
    {
        TrayNotificationHooks hooks;
        hooks.isIconified = [this] { return iconified.load(); };
        hooks.restoreWindow = [this] {
            ++restores;
            // Records whether the restore ran on the thread that built the fixture, which is the
            // test's thread.
            restoredOnMainThread = std::this_thread::get_id() == mainThread;
        };
        // Shared with the notification threads, which end after the test's
        // last answer.
        hooks.notifier = [notifier = notifier](const std::string& title, const std::string& text, int expiryMs) {
            return notifier->show(title, text, expiryMs);
        };
        SetTrayNotificationHooks(hooks);
        scheduler = engine::Director::getInstance()->getScheduler();
    }

    void TearDown() override
    {
        // Every test must finish each title it showed; a thread left blocked in show would keep
        // the count above zero.
        SetTrayNotificationHooks({});
        EXPECT_EQ(TrayNotificationsShowing(), 0);
    }

    void pump()
    {
        // One 16 ms tick runs the work queued for the main thread; the short sleep lets the
        // notification threads move on.
        scheduler->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool waitForRuns(size_t count)
    {
        return waitFor([&] { return notifier->runs().size() >= count; }, [] { std::this_thread::yield(); });
    }

    // Answers for the title and waits until its thread has ended.
    bool finish(const std::string& title, const std::string& action = {})
    {
        // The count is taken before answering, so the drop being waited for is the one from this
        // title's thread ending.
        const int before = TrayNotificationsShowing();
        notifier->answer(title, action);
        return waitFor([&] { return TrayNotificationsShowing() < before; }, [&] { pump(); });
    }

    TempDir runtime;
    // Declared after runtime, so the temporary folder exists before the variable points at it;
    // members are built in declaration order.
    ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    // Atomic because the test changes it while notification threads are running.
    std::atomic<bool> iconified{true};
    int restores = 0;
    bool restoredOnMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    engine::Scheduler* scheduler = nullptr;
};

} // namespace

TEST_F(TrayNotification, NothingShowsUnlessTheWindowIsMinimisedAndBothTextsAreThere)
{
    iconified = false;
    // Three refusals: the window is not minimised, the title is empty, or the text is empty.
    ShowTrayNotification("Title", "text");
    iconified = true;
    ShowTrayNotification("", "text");
    ShowTrayNotification("Title", "");
    EXPECT_EQ(TrayNotificationsShowing(), 0);
    EXPECT_TRUE(notifier->runs().empty());
}

TEST_F(TrayNotification, OneNotificationPerTitleShowsAtATime)
{
    ShowTrayNotification("Private message", "first");
    // A second notification for a title that is still showing is dropped, not queued; only
    // "third", shown after the first ended, is run.
    ShowTrayNotification("Private message", "second");
    ShowTrayNotification("Robot damaged", "other title");
    ASSERT_TRUE(waitForRuns(2));
    EXPECT_EQ(TrayNotificationsShowing(), 2);

    ASSERT_TRUE(finish("Private message"));
    ShowTrayNotification("Private message", "third");
    ASSERT_TRUE(waitForRuns(3));
    ASSERT_TRUE(finish("Private message"));
    ASSERT_TRUE(finish("Robot damaged"));

    const std::vector<RecordingNotifier::Run> runs = notifier->runs();
    ASSERT_EQ(runs.size(), 3u);
    std::multiset<std::string> texts;
    for (const auto& run : runs) {
        texts.insert(run.title + ": " + run.text);
        // ShowTrayNotification passes an 8000 ms expiry for every notification.
        EXPECT_EQ(run.expiryMs, 8000);
    }
    EXPECT_EQ(texts, (std::multiset<std::string>{"Private message: first", "Private message: third",
                                                 "Robot damaged: other title"}));
}

TEST_F(TrayNotification, AClickRestoresTheMinimisedWindowOnTheMainThread)
{
    ShowTrayNotification("Clicked", "text");
    ASSERT_TRUE(waitForRuns(1));
    ASSERT_TRUE(finish("Clicked", "default"));
    // The restore is not run on the notification thread; it only happens while the scheduler is
    // pumped.
    ASSERT_TRUE(waitFor([&] { return restores > 0; }, [&] { pump(); }));
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(restoredOnMainThread);

    // Closed without a click, or clicked once the window is back: nothing.
    ShowTrayNotification("Expired", "text");
    ShowTrayNotification("Late click", "text");
    ASSERT_TRUE(waitForRuns(3));
    ASSERT_TRUE(finish("Expired"));
    iconified = false;
    ASSERT_TRUE(finish("Late click", "default"));
    // A few pumps give any queued restore the chance to run before the count is checked.
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(restores, 1);
}

TEST_F(TrayNotification, TheTitlesLockIsAPlainFileInTheRuntimeFolder)
{
    ShowTrayNotification("../escape", "text");
    ASSERT_TRUE(waitForRuns(1));
    // Each of '.', '.' and '/' becomes '_', so a title cannot put its lock outside the runtime
    // folder.
    EXPECT_TRUE(std::filesystem::exists(runtime.path() + "Korvant-NotifyUser-___escape"));
    EXPECT_FALSE(std::filesystem::exists(runtime.path() + "../escape"));
    // The same title, made plain the same way, is taken.
    ShowTrayNotification("../escape", "again");
    ASSERT_TRUE(finish("../escape"));
    // The second show finds the lock file of its plain title already there, so no second run is
    // recorded.
    EXPECT_EQ(notifier->runs().size(), 1u);
}

TEST(NotifySend, ItGetsTheTextsAsArgumentsAndReportsTheChosenAction)
{
    TempDir dir;
    const std::string args = dir.path() + "args.txt";
    // The fake notifier writes each argument it got on its own line, then prints "default" as the
    // chosen action.
    const std::string script = dir.write("bin/notify-send", "#!/bin/sh\n"
                                                            "for a in \"$@\"; do echo \"$a\"; done > '" + args + "'\n"
                                                            "echo default\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    ScopedEnvironment path("PATH", (dir.path() + "bin").c_str());

    const std::string title = "-h $(touch " + dir.path() + "ran)";
    EXPECT_EQ(RunNotifySend(title, "text; with `marks`", 8000), "default");
    // The options come before "--", so a title starting with "-" is taken as text and not as an
    // option.
    EXPECT_EQ(readFile(args), "--app-name=Korvant\n--expire-time=8000\n--action=default=Korvant\n--wait\n--\n" + title
                                  + "\ntext; with `marks`\n");
    // No "ran" file means the $(...) in the title was passed as plain text and never run by a
    // shell.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "ran"));
}

TEST(NotifySend, ANotifierThatOutlastsTheExpiryIsEnded)
{
    TempDir dir;
    const std::string script = dir.write("bin/notify-send", "#!/bin/sh\nexec /bin/sleep 60\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    ScopedEnvironment path("PATH", (dir.path() + "bin").c_str());
    // sleep would last a minute; the run is ended after the 100 ms expiry and reports no action.
    EXPECT_EQ(RunNotifySend("Title", "text", 100), "");
}

TEST(NotifySend, WithoutNotifySendTheTitleGoesToTheLog)
{
    TempDir dir;
    ScopedEnvironment path("PATH", dir.path().c_str());
    engine::testing::LogCapture log;
    // With no notify-send on PATH, nothing is run and exactly one log line naming the title is
    // written.
    EXPECT_EQ(RunNotifySend("Title", "text", 8000), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Title"), std::string::npos);
}
