/*
 * Creates all-at-once touch listeners, which register under the shared id with an empty generic
 * handler and carry four touch callbacks set after create.
 */
#include "engine/base/EventListenerTouchAllAtOnce.h"

namespace engine {

const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new EventListenerTouchAllAtOnce;
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchAllAtOnce::init()
{
    // The dispatcher's touch path reads the callbacks itself.
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // At least one callback must be set, unlike the mouse listener, which accepts none.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    // With no handler bound to this, cloning is create plus copying the four callbacks.
    EventListenerTouchAllAtOnce* listener = create();
    listener->onTouchesBegan = onTouchesBegan;
    listener->onTouchesMoved = onTouchesMoved;
    listener->onTouchesEnded = onTouchesEnded;
    listener->onTouchesCancelled = onTouchesCancelled;
    return listener;
}

} // namespace engine
