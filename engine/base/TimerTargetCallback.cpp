/*
 * Binds a function and a key to a timer, and removes it again through the scheduler.
 */
#include "engine/base/TimerTargetCallback.h"

#include "engine/base/Scheduler.h"

namespace engine {

TimerTargetCallback::TimerTargetCallback() = default;

TimerTargetCallback::~TimerTargetCallback() = default;

void TimerTargetCallback::init(Scheduler* scheduler, const SchedulerCallback& callback, void* target,
                               const std::string& key, float interval, uint32_t repeat, float delay)
{
    _target = target;
    _callback = callback;
    _key = key;
    setUp(scheduler, interval, repeat, delay);
}

void TimerTargetCallback::trigger(float dt)
{
    if (_callback)
        _callback(dt);
}

void TimerTargetCallback::cancel()
{
    // This looks the timer up by key and target, so cancelling removes this timer from the
    // scheduler.
    _scheduler->unschedule(_key, _target);
}

} // namespace engine
