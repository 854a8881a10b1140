#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Timer.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// Distributes the frame's time: per-frame callbacks by priority, interval
// timers per target, then the functions other threads queued for the main
// thread. Targets are keys only; the scheduler never retains them.
// Everything except performFunctionInMainThread belongs to the main thread.
class Scheduler : public Ref {
public:
    static constexpr uint32_t REPEAT_FOREVER = UINT32_MAX - 1;
    // Runs before every other per-frame callback (the action manager's tick).
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Per-frame callback of a target; lower priorities run first, equal ones
    // in the order scheduled. Scheduling a known target again only revives
    // it and sets its paused flag (and changes the priority outside update).
    void schedulePerFrame(const SchedulerCallback& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Interval timers. A key or selector already scheduled on the target
    // only gets the new interval. A timer with repeat r fires r + 1 times.
    void schedule(const SchedulerCallback& callback, void* target, float interval, uint32_t repeat, float delay,
                  bool paused, const std::string& key);
    // Repeats forever without delay.
    void schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SchedulerSelector selector, Ref* target, float interval, uint32_t repeat, float delay, bool paused);

    // Selector form for a member function of the target's class (or a base).
    template <class T, class U>
    void schedule(void (U::*selector)(float), T* target, float interval, uint32_t repeat, float delay, bool paused)
    {
        schedule(toSelector<T, U>(selector), static_cast<Ref*>(target), interval, repeat, delay, paused);
    }
    // Repeats forever without delay.
    template <class T, class U>
    void schedule(void (U::*selector)(float), T* target, float interval, bool paused)
    {
        schedule(toSelector<T, U>(selector), static_cast<Ref*>(target), interval, REPEAT_FOREVER, 0.0f, paused);
    }

    void unschedule(const std::string& key, void* target);
    void unschedule(SchedulerSelector selector, Ref* target);
    template <class T, class U>
    void unschedule(void (U::*selector)(float), T* target)
    {
        unschedule(toSelector<T, U>(selector), static_cast<Ref*>(target));
    }

    // Removes the target's timers and its per-frame callback.
    void unscheduleAllForTarget(void* target);
    // Removes everything, the system-priority callback included.
    void unscheduleAll();

    // A paused target's callbacks are not called and its timers get no time.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Once per drawn frame with the frame's delta time in seconds.
    void update(float dt);

    // Any thread. The function runs on the main thread in the next update;
    // functions queued while the queue runs wait for the update after.
    void performFunctionInMainThread(const std::function<void()>& function);

private:
    struct UpdateEntry;
    struct UpdateIndexElement;
    struct TimerElement;

    template <class T, class U>
    static SchedulerSelector toSelector(void (U::*selector)(float))
    {
        static_assert(std::is_base_of_v<Ref, U>, "the selector must belong to a Ref-derived class");
        static_assert(std::is_base_of_v<U, T>, "the selector must belong to the target's class");
        return static_cast<SchedulerSelector>(selector);
    }

    TimerElement* findTimerElement(void* target) const;
    TimerElement* timerElementFor(void* target, bool paused);
    void removeTimerAt(TimerElement* element, size_t index);
    void deleteTimerElement(TimerElement* element);
    void appendUpdate(UpdateEntry** list, UpdateEntry* entry);
    void insertUpdateByPriority(UpdateEntry** list, UpdateEntry* entry);
    void removeUpdate(UpdateIndexElement* element);
    void sweepMarkedUpdates(UpdateEntry** list);

    float _timeScale = 1.0f;

    UpdateEntry* _updatesNegList = nullptr;
    UpdateEntry* _updatesZeroList = nullptr;
    UpdateEntry* _updatesPosList = nullptr;

    UpdateIndexElement* _updateIndex = nullptr; // hash by target
    TimerElement* _timerIndex = nullptr;        // hash by target

    TimerElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateIndexLocked = false;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Lets update skip the lock when nothing is queued, without a data race.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

} // namespace engine
