#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>

namespace engine {

class Scheduler;

// Receives the time in seconds since the previous call.
using SchedulerCallback = std::function<void(float)>;
// A member function of a Ref-derived class taking the delta time; typed
// overloads of Scheduler::schedule convert to it.
using SchedulerSelector = void (Ref::*)(float);

// One interval timer of a scheduler target. The scheduler's timer arrays hold
// the references; update is called once per scheduler tick.
class Timer : public Ref {
public:
    ~Timer() override;

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    // Advances the clock by dt and fires as often as the interval fits, the
    // delayed firing first. The first call only starts the clock.
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

protected:
    Timer();

    void setUp(Scheduler* scheduler, float interval, uint32_t repeat, float delay);

    Scheduler* _scheduler = nullptr; // not retained: the scheduler owns its timers
    float _elapsed = -1.0f;          // -1: not run yet
    bool _runForever = false;
    bool _useDelay = false;
    uint32_t _timesExecuted = 0;
    uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;

private:
    friend class Scheduler;

    // Set by the scheduler when the timer is unscheduled while it runs, so a
    // catch-up loop never calls into a target that was just let go.
    bool _aborted = false;
};

} // namespace engine
