/*
 * Declares the acceleration listener, which holds one user callback and is made only through
 * create.
 */
#pragma once

#include "engine/base/Acceleration.h"
#include "engine/base/EventListener.h"

namespace engine {

// Calls its callback with the sample of each acceleration event.
class EventListenerAcceleration : public EventListener {
public:
    // Every acceleration listener shares this id, the one the dispatcher looks up for acceleration
    // events.
    static const std::string LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    ~EventListenerAcceleration() override;

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration();
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

} // namespace engine
