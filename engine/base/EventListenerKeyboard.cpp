/*
 * Creates keyboard listeners whose one handler, registered under the shared keyboard id, routes
 * each event to onKeyPressed or onKeyReleased by its pressed flag.
 */
#include "engine/base/EventListenerKeyboard.h"

namespace engine {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard;
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::init()
{
    // Callbacks are read at each event, so they may be set after create.
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // The clone gets its own handler bound to itself, then copies the callbacks; copying the
    // handler would call back into this listener.
    EventListenerKeyboard* listener = create();
    listener->onKeyPressed = onKeyPressed;
    listener->onKeyReleased = onKeyReleased;
    return listener;
}

} // namespace engine
