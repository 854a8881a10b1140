#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

namespace engine {

// One tracked touch; on the desktop the left mouse button held down. Points
// are view coordinates: design points from the top left of the viewport,
// y downwards.
class Touch : public Ref {
public:
    Touch();
    ~Touch() override;

    // The point converted to GL coordinates (origin bottom left).
    Vec2 getLocation() const;
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The first call also makes (x, y) the start and the previous point.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return _id; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace engine
