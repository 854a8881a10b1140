/*
 * Keeps one touch's current, previous and start points in view coordinates; getLocation converts
 * the current point through the Director.
 */
#include "engine/base/Touch.h"

#include "engine/base/Director.h"

namespace engine {

Touch::Touch() = default;

Touch::~Touch() = default;

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(_point);
}

void Touch::setTouchInfo(int id, float x, float y)
{
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        // On the first call the previous point equals the current one, so the first movement delta
        // is zero.
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

} // namespace engine
