/*
 * Creates acceleration listeners whose generic handler, registered under the shared acceleration
 * id, casts each event and passes the user callback a pointer to a copy of its sample.
 */
#include "engine/base/EventListenerAcceleration.h"

#include "engine/base/EventAcceleration.h"

namespace engine {

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback)
{
    auto* listener = new EventListenerAcceleration;
    listener->init(callback);
    listener->autorelease();
    return listener;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback)
{
    onAccelerationEvent = callback;
    auto listener = [this](Event* event) {
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        // The pointer the callback receives is to this local copy, valid only during the call.
        Acceleration acc = accelerationEvent->getAcceleration();
        if (onAccelerationEvent)
            onAccelerationEvent(&acc, event);
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, listener);
}

bool EventListenerAcceleration::checkAvailable()
{
    // No callback check: a listener with an empty callback registers and then ignores events.
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    return create(onAccelerationEvent);
}

} // namespace engine
