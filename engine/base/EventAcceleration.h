#pragma once

#include "engine/base/Acceleration.h"
#include "engine/base/Event.h"

namespace engine {

// Carries one accelerometer sample to the acceleration listeners.
class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);
    ~EventAcceleration() override;

    const Acceleration& getAcceleration() const { return _acc; }

private:
    Acceleration _acc;
};

} // namespace engine
