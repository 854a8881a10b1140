/*
 * Wraps one accelerometer sample, held by value, in an acceleration-typed event.
 */
#include "engine/base/EventAcceleration.h"

namespace engine {

EventAcceleration::EventAcceleration(const Acceleration& acc)
    : Event(Type::ACCELERATION)
    , _acc(acc)
{
}

EventAcceleration::~EventAcceleration() = default;

} // namespace engine
