/*
 * Builds mouse events and keeps the current, previous and first cursor points.
 */
#include "engine/base/EventMouse.h"

namespace engine {

EventMouse::EventMouse(MouseEventType mouseEventCode)
    : Event(Type::MOUSE)
    , _mouseEventType(mouseEventCode)
{
}

EventMouse::~EventMouse() = default;

void EventMouse::setCursorPosition(float x, float y)
{
    _x = x;
    _y = y;
    // Two calls, (10,20) then (15,25), leave previous (10,20), current (15,25) and start (10,20).
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

} // namespace engine
