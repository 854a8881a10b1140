/*
 * Specifies the Scheduler through its public calls: per-frame callbacks ordered by priority,
 * timers driven by interval, repeat count and delay, pausing and resuming targets, time scale,
 * unscheduling from inside callbacks, and the queue of functions posted for the main thread. Each
 * test builds its own scheduler with makeScheduler and advances time only through update(dt),
 * asserting on the order and dt values that callbacks record. Most targets are addresses in the
 * targets array, used purely as keys; Ticker and SelfDestroyingTarget are Ref objects for
 * member-function timers.
 */
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct ReleaseRef {
    // Scheduler is a Ref, so the owning pointer drops its reference with release rather than
    // deleting it directly.
    void operator()(Ref* ref) const { ref->release(); }
};

std::unique_ptr<Scheduler, ReleaseRef> makeScheduler()
{
    return std::unique_ptr<Scheduler, ReleaseRef>(new Scheduler);
}

// A target whose member functions record the times they receive.
class Ticker : public Ref {
public:
    // Each call stores the dt it was given, so tests can check both the count and the time passed
    // to each firing.
    void tick(float dt) { ticks.push_back(dt); }
    void other(float dt) { others.push_back(dt); }

    std::vector<float> ticks;
    std::vector<float> others;
};

// Lets a test schedule Ticker member functions on a derived object.
class DerivedTicker : public Ticker {};

// Lets the scheduler go of itself on its first tick and dies.
class SelfDestroyingTarget : public Ref {
public:
    SelfDestroyingTarget(Scheduler* scheduler, int* ticks)
        : _scheduler(scheduler)
        , _ticks(ticks)
    {
    }

    void tick(float)
    {
        ++*_ticks;
        // Unscheduling comes before release, since release may destroy this target; the test then
        // checks the scheduler makes no further catch-up calls on it.
        _scheduler->unscheduleAllForTarget(this);
        release();
    }

private:
    Scheduler* _scheduler;
    int* _ticks;
};

// Distinct addresses to use as opaque targets.
int targets[8];

} // namespace

TEST(Scheduler, PerFrameCallbacksRunByPriorityThenInSchedulingOrder)
{
    struct Case {
        const char* name;
        int priority;
    };
    // Ties at 0 and -1 check that equal priorities keep their scheduling order, and
    // PRIORITY_SYSTEM is expected ahead of -5.
    const std::vector<Case> scheduled = {
        {"pos3", 3}, {"zeroA", 0}, {"neg5", -5}, {"negA", -1}, {"zeroB", 0},
        {"negB", -1}, {"system", Scheduler::PRIORITY_SYSTEM}, {"pos1", 1},
    };
    const std::vector<std::string> expected = {"system", "neg5", "negA", "negB", "zeroA", "zeroB", "pos1", "pos3"};

    auto scheduler = makeScheduler();
    std::vector<std::string> order;
    for (size_t i = 0; i < scheduled.size(); ++i) {
        std::string name = scheduled[i].name;
        // The name is copied into the callback because the loop variable does not outlive the
        // iteration.
        scheduler->schedulePerFrame([&order, name](float) { order.push_back(name); }, &targets[i],
                                    scheduled[i].priority, false);
    }

    scheduler->update(0.016f);
    EXPECT_EQ(order, expected);
    order.clear();
    // The second frame must repeat the same order.
    scheduler->update(0.016f);
    EXPECT_EQ(order, expected);
}

TEST(Scheduler, PausedPerFrameCallbackIsSkippedUntilResumed)
{
    auto scheduler = makeScheduler();
    int calls = 0;
    // The final argument schedules the callback paused, so it stays silent until its target is
    // resumed.
    scheduler->schedulePerFrame([&](float) { ++calls; }, &targets[0], 0, true);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 0);
    scheduler->resumeTarget(&targets[0]);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 1);
    scheduler->pauseTarget(&targets[0]);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, PerFrameCallbackThatUnschedulesItselfIsGoneNextFrame)
{
    auto scheduler = makeScheduler();
    int calls = 0;
    Scheduler* s = scheduler.get();
    scheduler->schedulePerFrame(
        [&, s](float) {
            ++calls;
            // The entry removes itself during its own call; the second update must not call it
            // again.
            s->unscheduleUpdate(&targets[0]);
        },
        &targets[0], 0, false);

    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 1);

    // The entry was swept: a new schedule at another priority takes effect.
    std::vector<int> order;
    scheduler->schedulePerFrame([&](float) { order.push_back(0); }, &targets[0], 2, false);
    scheduler->schedulePerFrame([&](float) { order.push_back(1); }, &targets[1], 1, false);
    scheduler->update(0.1f);
    // targets[1] at priority 1 runs before targets[0] at priority 2, so the new priority took
    // effect.
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
}

TEST(Scheduler, PerFrameCallbackUnscheduledByAnEarlierOneDoesNotRunThisPass)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    int laterCalls = 0;
    // The priority -1 callback runs first and removes the priority 0 one before its turn, in this
    // pass and after.
    scheduler->schedulePerFrame([s](float) { s->unscheduleUpdate(&targets[1]); }, &targets[0], -1, false);
    scheduler->schedulePerFrame([&](float) { ++laterCalls; }, &targets[1], 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(laterCalls, 0);
}

TEST(Scheduler, UnscheduleAndRescheduleInOnePassRevivesWithTheOldPriority)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    std::vector<std::string> order;
    SchedulerCallback revived = [&](float) { order.push_back("revived"); };
    scheduler->schedulePerFrame(
        [&, s](float) {
            order.push_back("first");
            // order has one entry only during the first call, so the unschedule and reschedule
            // happen once, inside the first update.
            if (order.size() == 1) {
                s->unscheduleUpdate(&targets[1]);
                s->schedulePerFrame(revived, &targets[1], -3, false);
            }
        },
        &targets[0], 1, false);
    scheduler->schedulePerFrame(revived, &targets[1], 2, false);

    scheduler->update(0.1f);
    // The revived entry still runs in this pass, after the priority 1 callback that revived it.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "revived"}));
    order.clear();
    // Still at priority 2, so still after the priority-1 callback.
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "revived"}));
}

TEST(Scheduler, SchedulingAKnownTargetAgainMovesItToTheNewPriorityOutsideUpdate)
{
    auto scheduler = makeScheduler();
    std::vector<int> order;
    scheduler->schedulePerFrame([&](float) { order.push_back(0); }, &targets[0], 5, false);
    scheduler->schedulePerFrame([&](float) { order.push_back(1); }, &targets[1], 0, false);
    // Outside update, scheduling targets[0] again replaces both its callback and its priority:
    // callback 2 at -5 runs ahead of callback 1 at 0, and callback 0 never runs.
    scheduler->schedulePerFrame([&](float) { order.push_back(2); }, &targets[0], -5, false);
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(Scheduler, TimerCatchesUpAfterALongFrameAndKeepsTheRest)
{
    auto scheduler = makeScheduler();
    std::vector<float> fired;
    scheduler->schedule([&](float dt) { fired.push_back(dt); }, &targets[0], 0.5f, Scheduler::REPEAT_FOREVER, 0.0f,
                        false, "tick");

    // The first update only starts the timer's clock.
    scheduler->update(0.0f);
    // 1.6 s at interval 0.5 covers three firings (1.5 s), each passed the interval 0.5 rather than
    // the frame time.
    scheduler->update(1.6f);
    EXPECT_EQ(fired, (std::vector<float>{0.5f, 0.5f, 0.5f}));

    // 0.1 s was kept: 0.35 more is not enough, 0.1 after that is.
    scheduler->update(0.35f);
    EXPECT_EQ(fired.size(), 3u);
    scheduler->update(0.1f);
    EXPECT_EQ(fired.size(), 4u);
}

TEST(Scheduler, TimerFiresRepeatPlusOneTimes)
{
    struct Case {
        const char* name;
        float interval;
        uint32_t repeat;
        float delay;
        std::vector<float> frames;
        std::vector<float> expected;
    };
    // Traced for "the delayed firing is the first": the 0.0 frame starts the clock, 0.5 s reaches
    // the delay and fires with dt 0.5, the next 1.0 s fires the one repeat with dt 1.0, and the
    // last frame fires nothing because repeat 1 allows two firings. In the first row 1.0 s holds
    // ten intervals, but repeat 2 caps the catch-up at three; with interval 0 each frame fires
    // once with its own dt.
    const std::vector<Case> cases = {
        {"repeat 2 fires three times in one frame", 0.1f, 2, 0.0f, {0.0f, 1.0f, 1.0f}, {0.1f, 0.1f, 0.1f}},
        {"repeat 2 fires once per frame", 0.25f, 2, 0.0f, {0.0f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f}},
        {"the delayed firing is the first", 1.0f, 1, 0.5f, {0.0f, 0.5f, 1.0f, 1.0f}, {0.5f, 1.0f}},
        {"repeat 0 with delay fires once", 1.0f, 0, 0.25f, {0.0f, 2.0f, 2.0f}, {0.25f}},
        {"delay not reached", 0.1f, 3, 1.0f, {0.0f, 0.5f, 0.25f}, {}},
        {"the first frame only starts the clock", 0.5f, Scheduler::REPEAT_FOREVER, 0.0f, {2.0f, 0.5f}, {0.5f}},
        {"interval 0 fires once per frame", 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, {0.0f, 0.25f, 0.5f},
         {0.25f, 0.5f}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scheduler per case keeps timers from one case out of the next.
        auto scheduler = makeScheduler();
        std::vector<float> fired;
        scheduler->schedule([&](float dt) { fired.push_back(dt); }, &targets[0], c.interval, c.repeat, c.delay,
                            false, "t");
        for (float frame : c.frames)
            scheduler->update(frame);
        EXPECT_EQ(fired, c.expected);
    }
}

TEST(Scheduler, TimerThatRanOutIsRemovedFromItsTarget)
{
    auto scheduler = makeScheduler();
    int calls = 0;
    scheduler->schedule([&](float) { ++calls; }, &targets[0], 0.0f, 2, 0.0f, false, "t");
    // Interval 0 and repeat 2: the first update starts the clock, the next three fire, and the
    // last two find the timer gone.
    for (int i = 0; i < 6; ++i)
        scheduler->update(0.1f);
    EXPECT_EQ(calls, 3);

    // A fresh timer under the same key: its first frame only starts the clock.
    scheduler->schedule([&](float) { calls += 10; }, &targets[0], 0.0f, 0, 0.0f, false, "t");
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 3);
    scheduler->update(0.1f);
    // 13 means one firing of the new timer and none from the old one.
    EXPECT_EQ(calls, 13);
}

TEST(Scheduler, SchedulingAKnownKeyOnlyChangesTheInterval)
{
    auto scheduler = makeScheduler();
    std::vector<float> fired;
    SchedulerCallback record = [&](float dt) { fired.push_back(dt); };
    scheduler->schedule(record, &targets[0], 1.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "t");
    scheduler->update(0.0f);
    // Repeat 0 and the paused flag are ignored for a known key.
    scheduler->schedule(record, &targets[0], 0.25f, 0, 0.0f, true, "t");
    // After the change, the 1.0 s frame catches up four firings at 0.25 and the 0.25 s frame adds
    // one, five in all.
    scheduler->update(1.0f);
    scheduler->update(0.25f);
    EXPECT_EQ(fired, std::vector<float>(5, 0.25f));
}

TEST(Scheduler, SelectorTimersCallTheMemberFunctionAndMatchBySelector)
{
    auto scheduler = makeScheduler();
    auto* ticker = new DerivedTicker;
    // Scheduling the same selector twice on one target keeps one timer, so the 0.5 s frame records
    // one tick, not two.
    scheduler->schedule(&Ticker::tick, ticker, 0.0f, false);
    scheduler->schedule(&Ticker::tick, ticker, 0.0f, false);
    scheduler->schedule(&Ticker::other, ticker, 0.5f, Scheduler::REPEAT_FOREVER, 0.0f, false);

    scheduler->update(0.0f);
    scheduler->update(0.5f);
    EXPECT_EQ(ticker->ticks, (std::vector<float>{0.5f}));
    EXPECT_EQ(ticker->others, (std::vector<float>{0.5f}));

    // Unscheduling by selector removes tick only; other keeps firing.
    scheduler->unschedule(&Ticker::tick, ticker);
    scheduler->update(0.5f);
    EXPECT_EQ(ticker->ticks.size(), 1u);
    EXPECT_EQ(ticker->others.size(), 2u);

    scheduler->unscheduleAllForTarget(ticker);
    // The ticker is released only after all its timers are gone, so the last update has nothing to
    // call on it.
    ticker->release();
    scheduler->update(0.5f);
}

TEST(Scheduler, TimerCallbackMayUnscheduleTimersOfItsOwnTarget)
{
    enum class Action { None, UnscheduleNext, UnschedulePrevious, UnscheduleSelf, UnscheduleTarget };
    struct Case {
        const char* name;
        Action byB;
        std::string firstPass;
        std::string secondPass;
    };
    // Timers a to d run in scheduling order and b acts once. Removing c skips it in the same pass;
    // removing a, which already ran, must not shift the walk so that c or d is missed; removing b
    // itself still lets c and d run; removing the whole target ends the pass after b.
    const std::vector<Case> cases = {
        {"nothing", Action::None, "abcd", "abcd"},
        {"the next timer does not run this pass", Action::UnscheduleNext, "abd", "abd"},
        {"no timer is skipped after the previous one goes", Action::UnschedulePrevious, "abcd", "bcd"},
        {"itself", Action::UnscheduleSelf, "abcd", "acd"},
        {"the whole target", Action::UnscheduleTarget, "ab", ""},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scheduler = makeScheduler();
        Scheduler* s = scheduler.get();
        void* target = &targets[0];
        std::string ran;
        bool acted = false;
        for (char key : std::string("abcd")) {
            scheduler->schedule(
                [&, s, key](float) {
                    ran += key;
                    // acted limits the action to b's first call, so the second pass shows only the
                    // lasting effect.
                    if (key != 'b' || acted)
                        return;
                    acted = true;
                    switch (c.byB) {
                    case Action::None: break;
                    case Action::UnscheduleNext: s->unschedule("c", target); break;
                    case Action::UnschedulePrevious: s->unschedule("a", target); break;
                    case Action::UnscheduleSelf: s->unschedule("b", target); break;
                    case Action::UnscheduleTarget: s->unscheduleAllForTarget(target); break;
                    }
                },
                target, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, std::string(1, key));
        }
        // Starts every clock; the passes checked are the two after it.
        scheduler->update(0.0f);
        scheduler->update(0.1f);
        EXPECT_EQ(ran, c.firstPass);
        ran.clear();
        scheduler->update(0.1f);
        EXPECT_EQ(ran, c.secondPass);
    }
}

TEST(Scheduler, TargetThatUnschedulesAndDestroysItselfStopsItsCatchUp)
{
    auto scheduler = makeScheduler();
    int ticks = 0;
    auto* target = new SelfDestroyingTarget(scheduler.get(), &ticks);
    scheduler->schedule(&SelfDestroyingTarget::tick, target, 0.5f, false);
    scheduler->update(0.0f);
    // Long enough for three firings; the first one lets the target go.
    scheduler->update(1.6f);
    // Neither the rest of the catch-up nor the next frame reaches the released target.
    EXPECT_EQ(ticks, 1);
    scheduler->update(1.6f);
    EXPECT_EQ(ticks, 1);
}

TEST(Scheduler, TimerThatUnschedulesItselfStopsItsCatchUp)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    int calls = 0;
    scheduler->schedule(
        [&, s](float) {
            ++calls;
            s->unschedule("t", &targets[0]);
        },
        &targets[0], 0.5f, Scheduler::REPEAT_FOREVER, 1.0f, false, "t");
    scheduler->update(0.0f);
    // Enough for the delayed firing and several interval firings.
    scheduler->update(3.0f);
    // The delayed firing is the only one: removing the timer inside its callback ends the catch-up
    // for the rest of the 3.0 s.
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, TimerScheduledDuringAFrameDoesNotFireInThatPass)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    std::string ran;
    bool scheduled = false;
    // record(key) builds a callback that appends key to ran.
    auto record = [&ran](char key) { return [&ran, key](float) { ran += key; }; };
    scheduler->schedule(
        [&, s](float) {
            ran += 'a';
            if (scheduled)
                return;
            scheduled = true;
            // One behind it in the same array, one on a target later in the walk.
            s->schedule(record('b'), &targets[0], 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "b");
            s->schedule(record('c'), &targets[1], 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "c");
        },
        &targets[0], 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "a");
    scheduler->update(0.0f);
    // Only "a" runs in the pass that added b and c.
    scheduler->update(0.1f);
    EXPECT_EQ(ran, "a");
    ran.clear();
    scheduler->update(0.1f);
    // In the following pass all three fire.
    EXPECT_EQ(ran, "abc");
}

TEST(Scheduler, PausedTargetKeepsItsTimersElapsedTime)
{
    auto scheduler = makeScheduler();
    std::vector<float> fired;
    int frames = 0;
    scheduler->schedule([&](float dt) { fired.push_back(dt); }, &targets[0], 1.0f, Scheduler::REPEAT_FOREVER, 0.0f,
                        false, "t");
    scheduler->schedulePerFrame([&](float) { ++frames; }, &targets[0], 0, false);

    scheduler->update(0.0f);
    // 0.5 s of the 1.0 s interval has elapsed when the target is paused.
    scheduler->update(0.5f);
    scheduler->pauseTarget(&targets[0]);
    // While paused, the 10 s neither fires the timer nor adds to its elapsed time, and the
    // per-frame callback is skipped too, so frames stays at 2.
    scheduler->update(5.0f);
    scheduler->update(5.0f);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(frames, 2);

    scheduler->resumeTarget(&targets[0]);
    // The kept 0.5 plus 0.25 is still under 1.0; the next 0.25 reaches it and fires with dt 1.0.
    scheduler->update(0.25f);
    EXPECT_TRUE(fired.empty());
    scheduler->update(0.25f);
    EXPECT_EQ(fired, (std::vector<float>{1.0f}));
    EXPECT_EQ(frames, 4);
}

TEST(Scheduler, TargetScheduledPausedStaysPausedWhenScheduledAgain)
{
    auto scheduler = makeScheduler();
    int calls = 0;
    // This overload takes the paused flag in fourth position; the second timer's false does not
    // unpause the already paused target.
    scheduler->schedule([&](float) { ++calls; }, &targets[0], 0.1f, true, "first");
    scheduler->schedule([&](float) { calls += 100; }, &targets[0], 0.1f, false, "second");
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 0);

    scheduler->resumeTarget(&targets[0]);
    scheduler->update(0.1f); // starts both clocks
    scheduler->update(0.1f);
    // 101 is one firing of each timer.
    EXPECT_EQ(calls, 101);
}

TEST(Scheduler, TimeScaleMultipliesTheDeltaTime)
{
    struct Case {
        float scale;
        float expected;
    };
    // Each pair is a scale and the dt the callbacks expect from a 0.5 s update; scale 0 stops time
    // but not the calls.
    for (const Case& c : std::vector<Case>{{1.0f, 0.5f}, {2.0f, 1.0f}, {0.5f, 0.25f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(c.scale);
        auto scheduler = makeScheduler();
        scheduler->setTimeScale(c.scale);
        EXPECT_EQ(scheduler->getTimeScale(), c.scale);
        std::vector<float> perFrame, timer;
        bool queued = false;
        scheduler->schedulePerFrame([&](float dt) { perFrame.push_back(dt); }, &targets[0], 0, false);
        scheduler->schedule([&](float dt) { timer.push_back(dt); }, &targets[0], 0.0f, Scheduler::REPEAT_FOREVER,
                            0.0f, false, "t");
        // The queued function runs whatever the scale, including 0.
        scheduler->performFunctionInMainThread([&] { queued = true; });
        scheduler->update(0.5f);
        scheduler->update(0.5f);
        EXPECT_EQ(perFrame, (std::vector<float>{c.expected, c.expected}));
        // Interval 0 fires every frame even when no time passes.
        EXPECT_EQ(timer, (std::vector<float>{c.expected}));
        EXPECT_TRUE(queued);
    }
}

TEST(Scheduler, UnscheduleAllForTargetRemovesItsTimersAndPerFrameCallback)
{
    auto scheduler = makeScheduler();
    int mine = 0, other = 0;
    scheduler->schedulePerFrame([&](float) { ++mine; }, &targets[0], 0, false);
    // The same key on two targets names two independent timers.
    scheduler->schedule([&](float) { ++mine; }, &targets[0], 0.0f, false, "t");
    scheduler->schedule([&](float) { ++other; }, &targets[1], 0.0f, false, "t");
    scheduler->update(0.1f);
    scheduler->unscheduleAllForTarget(&targets[0]);
    scheduler->update(0.1f);
    // mine counts only the first update's per-frame call, since the timer's first update only
    // started its clock; the other target's timer fires on the second update.
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(other, 1);
}

TEST(Scheduler, UnscheduleAllRemovesTheSystemPriorityCallbackToo)
{
    auto scheduler = makeScheduler();
    auto* ticker = new Ticker;
    int calls = 0;
    scheduler->schedulePerFrame([&](float) { ++calls; }, &targets[0], Scheduler::PRIORITY_SYSTEM, false);
    scheduler->schedulePerFrame([&](float) { ++calls; }, &targets[1], 4, false);
    scheduler->schedulePerFrame([&](float) { ++calls; }, &targets[2], 0, false);
    scheduler->schedule([&](float) { ++calls; }, &targets[3], 0.0f, false, "t");
    scheduler->schedule(&Ticker::tick, ticker, 0.0f, false);
    // Only the three per-frame callbacks run here; the two timers just start their clocks.
    scheduler->update(0.0f);
    EXPECT_EQ(calls, 3);

    scheduler->unscheduleAll();
    scheduler->update(0.1f);
    // unscheduleAll removed the PRIORITY_SYSTEM callback as well, so the count stays at 3.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(ticker->ticks.empty());
    // Released after unscheduleAll, so no timer refers to it any more.
    ticker->release();
}

TEST(Scheduler, UnscheduleAllInsideACallbackIsSafe)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    int calls = 0;
    scheduler->schedulePerFrame([&](float) { ++calls; }, &targets[0], 0, false);
    scheduler->schedule(
        [&, s](float) {
            ++calls;
            s->unscheduleAll();
        },
        &targets[1], 0.0f, false, "a");
    scheduler->schedule([&](float) { ++calls; }, &targets[1], 0.0f, false, "b");
    scheduler->schedule([&](float) { ++calls; }, &targets[2], 0.0f, false, "c");
    scheduler->update(0.0f);
    // Per-frame runs before the timers here; "a" then empties the scheduler, so "b" and "c" never
    // fire.
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 3); // two per-frame calls and "a"
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 3);
}

TEST(Scheduler, RequestsWithoutTargetKeyOrSelectorAreIgnored)
{
    auto scheduler = makeScheduler();
    int calls = 0;
    auto* ticker = new Ticker;
    scheduler->schedule([&](float) { ++calls; }, nullptr, 0.0f, false, "t");
    // An empty key is rejected like a null target.
    scheduler->schedule([&](float) { ++calls; }, &targets[0], 0.0f, false, "");
    // A null selector on a real target is ignored as well.
    scheduler->schedule(SchedulerSelector(nullptr), ticker, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false);
    scheduler->schedulePerFrame([&](float) { ++calls; }, nullptr, 0, false);
    // The matching unschedule, pause and resume calls with null or empty arguments must do
    // nothing.
    scheduler->unschedule("", &targets[0]);
    scheduler->unschedule("t", nullptr);
    scheduler->unschedule(SchedulerSelector(nullptr), ticker);
    scheduler->unscheduleUpdate(nullptr);
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->pauseTarget(nullptr);
    scheduler->resumeTarget(nullptr);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 0);
    ticker->release();
}

TEST(Scheduler, FunctionPostedFromAnotherThreadRunsInTheNextUpdateOnTheMainThread)
{
    auto scheduler = makeScheduler();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    std::thread::id ranOn;
    std::thread worker([&] {
        // Posted from a worker thread; neither function runs before the main thread calls update.
        scheduler->performFunctionInMainThread([&] {
            ran.push_back(1);
            ranOn = std::this_thread::get_id();
        });
        scheduler->performFunctionInMainThread([&] { ran.push_back(2); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());

    // Both run inside update on the calling thread, in posting order.
    scheduler->update(0.1f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(ranOn, mainThread);
    // Each function runs once; the queue is empty afterwards.
    scheduler->update(0.1f);
    EXPECT_EQ(ran.size(), 2u);
}

TEST(Scheduler, FunctionQueuedWhileTheQueueRunsWaitsForTheNextUpdate)
{
    auto scheduler = makeScheduler();
    Scheduler* s = scheduler.get();
    std::vector<std::string> ran;
    scheduler->performFunctionInMainThread([&, s] {
        ran.push_back("first");
        // Functions posted while the queue is draining, from the main thread or a worker, wait for
        // the next update.
        s->performFunctionInMainThread([&] { ran.push_back("from main"); });
        std::thread worker([&, s] { s->performFunctionInMainThread([&] { ran.push_back("from worker"); }); });
        worker.join();
    });

    scheduler->update(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    scheduler->update(0.1f);
    // They then run in the order they were posted.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "from main", "from worker"}));
}

TEST(Scheduler, FunctionsRunAfterTheCallbacksOfTheFrame)
{
    auto scheduler = makeScheduler();
    std::vector<std::string> ran;
    // Queued before the callbacks were scheduled, yet it runs after the per-frame callback of the
    // first update.
    scheduler->performFunctionInMainThread([&] { ran.push_back("queued"); });
    scheduler->schedulePerFrame([&](float) { ran.push_back("per frame"); }, &targets[0], 0, false);
    scheduler->schedule([&](float) { ran.push_back("timer"); }, &targets[0], 0.0f, false, "t");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    // First update: per-frame callback, then the queue, while the timer only starts its clock;
    // second update: per-frame callback, then the timer.
    EXPECT_EQ(ran, (std::vector<std::string>{"per frame", "queued", "per frame", "timer"}));
}

TEST(Scheduler, ManyProducersLoseNoFunction)
{
    auto scheduler = makeScheduler();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // ran is read and written only on the main thread, since queued functions run inside update;
    // the loop below polls it there while producers still post.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                scheduler->performFunctionInMainThread([&] { ++ran; });
        });
    }
    // Ticks race with the producers; nothing may be lost or run twice.
    while (ran < kThreads * kEach / 2)
        scheduler->update(0.0f);
    // Joining before the last update makes sure every post has happened.
    for (auto& worker : workers)
        worker.join();
    // One more update drains whatever the loop left in the queue.
    scheduler->update(0.0f);
    // 4 threads × 500 posts = 2000 runs, none lost or doubled.
    EXPECT_EQ(ran, kThreads * kEach);
}
