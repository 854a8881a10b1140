/*
 * Declares the mouse listener, made by create and then configured through its public callbacks.
 */
#pragma once

#include "engine/base/EventListener.h"
#include "engine/base/EventMouse.h"

namespace engine {

// Calls the callback matching each mouse event's type.
class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerMouse* create();

    ~EventListenerMouse() override;

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    // Each is read when an event arrives, so any may be left empty or changed after registration.
    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse();
    bool init();
};

} // namespace engine
