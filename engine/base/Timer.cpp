/*
 * Sets up and drives an interval timer that fires through the subclass's trigger. setUp resets all
 * state. Each update then adds dt, fires the delayed firing first and then as many interval steps
 * as fit. After repeat + 1 firings the timer cancels itself.
 */
#include "engine/base/Timer.h"

#include "engine/base/Scheduler.h"

namespace engine {

Timer::Timer() = default;

Timer::~Timer() = default;

void Timer::setUp(Scheduler* scheduler, float interval, uint32_t repeat, float delay)
{
    _scheduler = scheduler;
    _elapsed = -1.0f;
    _interval = interval;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float dt)
{
    // The first update only starts the clock, so a timer gets no time in the tick in which it is
    // scheduled.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    if (_useDelay) {
        if (_delay > _elapsed)
            return;
        trigger(_delay);
        // trigger may unschedule this timer, and then nothing more may run.
        if (_aborted)
            return;
        _elapsed -= _delay;
        _timesExecuted += 1;
        _useDelay = false;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
    }

    // An interval of 0 fires once per tick with the whole elapsed time.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    if (_elapsed < step)
        return;
    do {
        trigger(step);
        if (_aborted)
            return;
        _elapsed -= step;
        _timesExecuted += 1;
        // Example: repeat 2 cancels after the third firing, when 3 > 2.
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
        if (_elapsed <= 0.0f)
            return;
    } while (_elapsed >= step);
}

} // namespace engine
