/*
 * Creates custom-event listeners keyed by event name: init stores the typed callback and
 * registers, under that name, a handler that casts each event to a custom event before calling it.
 */
#include "engine/base/EventListenerCustom.h"

#include "engine/base/EventCustom.h"

namespace engine {

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new EventListenerCustom;
    listener->init(eventName, callback);
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    auto listener = [this](Event* event) {
        if (_onCustomEvent)
            _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

bool EventListenerCustom::checkAvailable()
{
    // An empty callback fails this check even though create still returns the listener.
    return _onEvent && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    // The listener id is the event name, so the clone listens for the same name.
    return create(_listenerID, _onCustomEvent);
}

} // namespace engine
