#pragma once

#include "engine/base/EventListenerCustom.h"

#include <functional>

namespace engine::extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

// Hears the events of one asset manager (its event name), on the main thread.
// It does not hold the manager.
class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    using Callback = std::function<void(EventAssetsManagerEx*)>;

    // Autoreleased; register it with the event dispatcher.
    static EventListenerAssetsManagerEx* create(AssetsManagerEx* manager, const Callback& callback);

    ~EventListenerAssetsManagerEx() override;

    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

protected:
    EventListenerAssetsManagerEx();
    bool init(AssetsManagerEx* manager, const Callback& callback);

    Callback _onAssetsManagerExEvent;
    AssetsManagerEx* _manager = nullptr;
};

} // namespace engine::extension
