/*
 * Lets the base Timer call a member function on a Ref target: init stores the target and selector
 * before handing the timing values to setUp, trigger calls the selector with the elapsed time, and
 * cancel asks the scheduler to remove the pair.
 */
#include "engine/base/TimerTargetSelector.h"

#include "engine/base/Scheduler.h"

namespace engine {

TimerTargetSelector::TimerTargetSelector() = default;

TimerTargetSelector::~TimerTargetSelector() = default;

void TimerTargetSelector::init(Scheduler* scheduler, SchedulerSelector selector, Ref* target, float interval,
                               uint32_t repeat, float delay)
{
    _target = target;
    _selector = selector;
    setUp(scheduler, interval, repeat, delay);
}

void TimerTargetSelector::trigger(float dt)
{
    // A null target or selector makes the tick do nothing.
    if (_target && _selector)
        (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel()
{
    _scheduler->unschedule(_selector, _target);
}

} // namespace engine
