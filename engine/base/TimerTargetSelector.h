#pragma once

#include "engine/base/Timer.h"

namespace engine {

// A timer that calls a member function on a Ref target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector();
    ~TimerTargetSelector() override;

    void trigger(float dt) override;
    void cancel() override;

    void init(Scheduler* scheduler, SchedulerSelector selector, Ref* target, float interval, uint32_t repeat,
              float delay);

    SchedulerSelector getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

private:
    Ref* _target = nullptr; // not retained
    SchedulerSelector _selector = nullptr;
};

} // namespace engine
