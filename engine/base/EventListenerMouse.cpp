/*
 * Creates mouse listeners whose single handler, registered under the shared mouse id, picks one of
 * four callbacks by the event's mouse type and calls it when set.
 */
#include "engine/base/EventListenerMouse.h"

namespace engine {

const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";

EventListenerMouse::EventListenerMouse() = default;

EventListenerMouse::~EventListenerMouse() = default;

EventListenerMouse* EventListenerMouse::create()
{
    auto* listener = new EventListenerMouse;
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerMouse::init()
{
    auto listener = [this](Event* event) {
        auto* mouseEvent = static_cast<EventMouse*>(event);
        // Points at the member rather than copying it; stays null for any other mouse type, so
        // those events reach no callback.
        const std::function<void(EventMouse*)>* callback = nullptr;
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        default:
            break;
        }
        // An unset callback for the matched type drops the event too.
        if (callback && *callback)
            (*callback)(mouseEvent);
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, listener);
}

bool EventListenerMouse::checkAvailable()
{
    // Always available, since an empty callback is skipped at dispatch.
    return true;
}

EventListenerMouse* EventListenerMouse::clone()
{
    // create gives the clone a handler bound to itself; only the callbacks are copied over.
    EventListenerMouse* listener = create();
    listener->onMouseDown = onMouseDown;
    listener->onMouseUp = onMouseUp;
    listener->onMouseMove = onMouseMove;
    listener->onMouseScroll = onMouseScroll;
    return listener;
}

} // namespace engine
