#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vec2.h"

namespace engine {

// A mouse press, release, move or wheel step from the window. The cursor is
// in design-resolution points with the origin at the bottom left of the
// design area.
class EventMouse : public Event {
public:
    enum class MouseEventType : int {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    // The window library's button numbers; -1 when no button applies.
    static constexpr int BUTTON_UNSET = -1;
    static constexpr int BUTTON_LEFT = 0;
    static constexpr int BUTTON_RIGHT = 1;
    static constexpr int BUTTON_MIDDLE = 2;

    explicit EventMouse(MouseEventType mouseEventCode);
    ~EventMouse() override;

    MouseEventType getMouseEventType() const { return _mouseEventType; }

    void setScrollData(float scrollX, float scrollY)
    {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    // Also moves the current point to the previous one and captures the
    // start point on the first call.
    void setCursorPosition(float x, float y);
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }

    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _prevPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    bool isStartPointCaptured() const { return _startPointCaptured; }

private:
    MouseEventType _mouseEventType;
    int _mouseButton = BUTTON_UNSET;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace engine
