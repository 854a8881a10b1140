/*
 * Wraps a custom listener so that it hears only one asset manager's event name and passes each
 * event on to a callback, already cast to EventAssetsManagerEx. create builds and initialises the
 * listener and returns null when no manager is given. clone builds a fresh listener for the same
 * manager and callback.
 */
#include "engine/extensions/EventListenerAssetsManagerEx.h"

#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventAssetsManagerEx.h"

namespace engine::extension {

EventListenerAssetsManagerEx::EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(AssetsManagerEx* manager,
                                                                   const Callback& callback)
{
    auto* listener = new EventListenerAssetsManagerEx;
    if (!listener->init(manager, callback)) {
        listener->release();
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerAssetsManagerEx::init(AssetsManagerEx* manager, const Callback& callback)
{
    if (!manager)
        return false;
    _manager = manager;
    _onAssetsManagerExEvent = callback;
    // The lambda captures this and reads the callback field at each dispatch. Every event under
    // this name is cast without a check to EventAssetsManagerEx.
    return EventListenerCustom::init(manager->getEventName(), [this](EventCustom* event) {
        if (_onAssetsManagerExEvent)
            _onAssetsManagerExEvent(static_cast<EventAssetsManagerEx*>(event));
    });
}

bool EventListenerAssetsManagerEx::checkAvailable()
{
    // A listener built with an empty callback is never available, even though init accepted it.
    return EventListenerCustom::checkAvailable() && _manager && _onAssetsManagerExEvent;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone()
{
    return create(_manager, _onAssetsManagerExEvent);
}

} // namespace engine::extension
