/*
 * Exercises the AsyncTaskPool singleton from the main thread. Tasks are queued per type with
 * enqueueTask and run on worker threads, while their callbacks are delivered only when tickUntil
 * drives the Director's Scheduler. Gate replaces sleeps, so each test can force an exact
 * interleaving between workers. TaskJournal records entries from any thread under a mutex, so
 * their order can be checked afterwards. Every test first calls Director::getInstance so that a
 * scheduler exists to deliver callbacks.
 */
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A gate a task waits at until the test opens it; no sleeps, no timing.
class Gate {
public:
    // Sets the flag under the lock before notifying, so a waiter checking the predicate cannot
    // miss it; notify_all wakes every thread waiting on this gate.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _condition.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate form survives spurious wakeups and returns at once if the gate was opened
        // before wait was called.
        _condition.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    // Nothing resets the flag, so a gate releases its waiters only once and then stays open.
    bool _open = false;
};

// Thread-safe journal of what ran, and where.
class TaskJournal {
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.push_back(entry);
    }
    // Returns a copy made under the lock, so the caller can inspect it while workers keep
    // appending.
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries.size();
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _entries;
};

// Runs scheduler ticks on this (the main) thread until the condition holds;
// a generous bound keeps a broken pool from hanging the suite.
template <class Condition>
bool tickUntil(Condition condition)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Gives up after 20000 ticks with at least a 1 ms sleep each, so a stuck pool fails after
    // about twenty seconds or more.
    for (int i = 0; i < 20000; ++i) {
        // A zero delta is enough because the tick is needed only to deliver queued completions,
        // not to advance time.
        scheduler->update(0.0f);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Builds a completion callback that records entry and, if thread is given, stores the id of the
// thread it ran on; the void* argument is ignored, and journal must outlive the callback.
AsyncTaskPool::TaskCallBack note(TaskJournal* journal, const std::string& entry, std::thread::id* thread = nullptr)
{
    return [journal, entry, thread](void*) {
        if (thread)
            *thread = std::this_thread::get_id();
        journal->add(entry);
    };
}

} // namespace

// The gates lock the tasks into one order: other starts only while io1 waits, io2 starts only
// after io1 ends, and other ends only after io2 starts, so IO tasks are serialised while OTHER
// runs alongside them.
TEST(AsyncTaskPool, TasksOfOneKindRunInOrderWhileAnotherKindOverlapsThem)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    TaskJournal journal;
    Gate firstIoMayEnd;
    Gate otherStarted;
    Gate otherMayEnd;

    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "io1 done"), nullptr, [&] {
        journal.add("io1 start");
        otherStarted.wait(); // the OTHER task runs while this one is running
        journal.add("io1 sees other");
        firstIoMayEnd.wait();
        journal.add("io1 end");
    });
    pool->enqueueTask(AsyncTaskPool::TASK_OTHER, note(&journal, "other done"), nullptr, [&] {
        otherStarted.open();
        otherMayEnd.wait(); // and goes on while the second IO task runs
        journal.add("other end");
    });
    // Queued behind io1 on the IO queue; if IO tasks overlapped, io2 could start before io1 end
    // and the second check would fail.
    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "io2 done"), nullptr, [&] {
        journal.add("io2 start");
        otherMayEnd.open();
    });
    // Opened at once from the main thread; io1 still blocks on otherStarted first, so this only
    // lifts its second barrier.
    firstIoMayEnd.open();

    // Eight entries: five written by task bodies (io1 three, other one, io2 one) plus three
    // callbacks that arrive through ticks.
    ASSERT_TRUE(tickUntil([&] { return journal.size() == 8; }));
    const std::vector<std::string> entries = journal.entries();
    // Position of an entry in the snapshot; a missing entry yields the snapshot size.
    auto at = [&](const std::string& entry) { return std::find(entries.begin(), entries.end(), entry) - entries.begin(); };
    EXPECT_LT(at("io1 start"), at("io1 sees other"));
    EXPECT_LT(at("io1 end"), at("io2 start"));
    EXPECT_LT(at("io2 start"), at("other end"));
    EXPECT_LT(at("io1 done"), at("io2 done"));
}

TEST(AsyncTaskPool, CompletionsRunOnlyInsideTheSchedulersUpdateOnTheMainThread)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    TaskJournal journal;
    std::atomic<bool> taskRan{false};
    std::thread::id callbackThread;
    // Its address travels through enqueueTask as the void* parameter and must reach the callback
    // unchanged.
    int parameter = 7;
    void* received = nullptr;

    pool->enqueueTask(
        AsyncTaskPool::TASK_NETWORK,
        [&](void* param) {
            callbackThread = std::this_thread::get_id();
            received = param;
            journal.add("callback");
        },
        &parameter, [&] { taskRan = true; });

    // Spins until the worker has run the task body, while no scheduler tick is made on this
    // thread.
    while (!taskRan)
        std::this_thread::yield();
    // The task has run; without a scheduler tick its completion stays queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(journal.size(), 0u);

    ASSERT_TRUE(tickUntil([&] { return journal.size() == 1; }));
    // The callback ran on the thread that ticked the scheduler, which is this test's thread.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(received, &parameter);
}

TEST(AsyncTaskPool, StopTasksDropsThePendingTasksAndTheirCallbacks)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    TaskJournal journal;
    Gate firstStarted;
    Gate firstMayEnd;
    std::atomic<int> tasksRun{0};

    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "first"), nullptr, [&] {
        ++tasksRun;
        firstStarted.open();
        firstMayEnd.wait();
    });
    // Waits until first is running, so stopTasks meets it in progress while second and third are
    // still queued.
    firstStarted.wait();
    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "second"), nullptr, [&] { ++tasksRun; });
    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "third"), nullptr, [&] { ++tasksRun; });
    // The test expects only the queued tasks to be dropped; first keeps running and its callback
    // still arrives.
    pool->stopTasks(AsyncTaskPool::TASK_IO);
    firstMayEnd.open();

    ASSERT_TRUE(tickUntil([&] { return journal.size() == 1; }));
    // A later task on the same queue is served, so the dropped ones had their chance.
    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "after"), nullptr, [&] { ++tasksRun; });
    ASSERT_TRUE(tickUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"first", "after"}));
    // Only first and after ran their bodies; second and third never ran.
    EXPECT_EQ(tasksRun.load(), 2);
}

TEST(AsyncTaskPool, DestroyingThePoolFinishesRunningTasksDropsPendingOnesAndJoins)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    Gate started[3];
    Gate destroying;
    std::atomic<int> finished{0};
    std::atomic<int> pendingRun{0};
    // One running task and one pending task per type, so the worker of every type is checked.
    const AsyncTaskPool::TaskType types[] = {AsyncTaskPool::TASK_IO, AsyncTaskPool::TASK_NETWORK,
                                             AsyncTaskPool::TASK_OTHER};
    for (int i = 0; i < 3; ++i) {
        pool->enqueueTask(types[i], [](void*) {}, nullptr, [&, i] {
            started[i].open();
            // Held until the pool is being destroyed, so that no worker can
            // reach its pending task first however late the others start.
            destroying.wait();
            // Keeps each task running while destroyInstance proceeds, so finished reaches 3 only
            // if destruction waits for the running tasks.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++finished;
        });
        pool->enqueueTask(types[i], [](void*) {}, nullptr, [&] { ++pendingRun; });
    }
    // All three tasks must be running before destruction begins; otherwise a late worker could
    // still be idle with its pending task queued.
    for (Gate& gate : started)
        gate.wait();

    destroying.open();
    AsyncTaskPool::destroyInstance();

    // Returned only after every worker ended: the running tasks are complete.
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(pendingRun.load(), 0);
    // A fresh pool serves again.
    TaskJournal journal;
    // getInstance after destroyInstance builds a new pool, and its callback still arrives through
    // the scheduler.
    AsyncTaskPool::getInstance()->enqueueTask(AsyncTaskPool::TASK_OTHER, note(&journal, "fresh"), nullptr, [] {});
    EXPECT_TRUE(tickUntil([&] { return journal.size() == 1; }));
}

TEST(AsyncTaskPool, ACallbackMayEnqueueANewTask)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    TaskJournal journal;
    pool->enqueueTask(
        AsyncTaskPool::TASK_OTHER,
        [&](void*) {
            journal.add("first done");
            // Runs on the main thread inside a scheduler update; the new task's callback can only
            // arrive in a later tick.
            AsyncTaskPool::getInstance()->enqueueTask(AsyncTaskPool::TASK_OTHER, note(&journal, "second done"),
                                                      nullptr, [] {});
        },
        nullptr, [] {});
    ASSERT_TRUE(tickUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"first done", "second done"}));
}

TEST(AsyncTaskPool, AnEmptyTaskOrCallbackIsSkipped)
{
    Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    TaskJournal journal;
    // A default-constructed TaskCallBack is empty: the task still runs and no callback is invoked.
    pool->enqueueTask(AsyncTaskPool::TASK_IO, AsyncTaskPool::TaskCallBack(), nullptr, [&] { journal.add("ran"); });
    // An empty task function is skipped, but its callback is still delivered.
    pool->enqueueTask(AsyncTaskPool::TASK_IO, note(&journal, "done"), nullptr, std::function<void()>());
    ASSERT_TRUE(tickUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"ran", "done"}));
}

TEST(AsyncTaskPool, TheDirectorsPurgeJoinsTheWorkersAndDropsPendingTasks)
{
    Director* director = Director::getInstance();
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    Gate started;
    std::atomic<bool> runningFinished{false};
    std::atomic<bool> pendingRan{false};
    pool->enqueueTask(AsyncTaskPool::TASK_IO, [](void*) {}, nullptr, [&] {
        started.open();
        // Keeps the first task busy so the purge happens while it is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        runningFinished = true;
    });
    pool->enqueueTask(AsyncTaskPool::TASK_IO, [](void*) {}, nullptr, [&] { pendingRan = true; });
    started.wait();

    // end followed by mainLoop on this thread triggers the purge, which is expected to wait for
    // the running IO task and discard the queued one.
    director->end();
    director->mainLoop();

    EXPECT_TRUE(runningFinished.load());
    EXPECT_FALSE(pendingRan.load());
}
