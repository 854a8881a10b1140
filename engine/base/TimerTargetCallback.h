#pragma once

#include "engine/base/Timer.h"

#include <string>

namespace engine {

// A timer that calls a function, identified on its target by a key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback();
    ~TimerTargetCallback() override;

    void trigger(float dt) override;
    void cancel() override;

    void init(Scheduler* scheduler, const SchedulerCallback& callback, void* target, const std::string& key,
              float interval, uint32_t repeat, float delay);

    const SchedulerCallback& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }

private:
    void* _target = nullptr; // only a key, never dereferenced
    SchedulerCallback _callback;
    std::string _key;
};

} // namespace engine
