/*
 * Builds touch events with room reserved for the most tracked touches.
 */
#include "engine/base/EventTouch.h"

namespace engine {

EventTouch::EventTouch()
    : Event(Type::TOUCH)
{
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace engine
