#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListener.h"

namespace engine {

// Calls onKeyPressed or onKeyReleased for each keyboard event.
class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    ~EventListenerKeyboard() override;

    // True when either callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard();
    bool init();
};

} // namespace engine
