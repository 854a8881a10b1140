/*
 * Declares the custom-event listener, made through create with an event name and a typed callback.
 */
#pragma once

#include "engine/base/EventListener.h"

namespace engine {

class EventCustom;

// Listens for the custom events of one name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    ~EventListenerCustom() override;

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom();
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

    // Read at each event by the handler init installs; checkAvailable also requires it.
    std::function<void(EventCustom*)> _onCustomEvent;
};

} // namespace engine
