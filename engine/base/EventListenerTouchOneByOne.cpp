/*
 * Builds touch listeners that receive one touch at a time, and copies them along with their
 * callbacks and touch state. create returns an autoreleased listener, so a caller that keeps it
 * past the current pool's release must retain it.
 */
#include "engine/base/EventListenerTouchOneByOne.h"

namespace engine {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne;
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::init()
{
    // The dispatcher's touch path reads the callbacks itself.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // A listener with no began callback can claim no touch, so it counts as unusable even when the
    // other callbacks are set.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    EventListenerTouchOneByOne* listener = create();
    listener->onTouchBegan = onTouchBegan;
    listener->onTouchMoved = onTouchMoved;
    listener->onTouchEnded = onTouchEnded;
    listener->onTouchCancelled = onTouchCancelled;
    // The clone holds the same Touch pointers, so it keeps tracking the touches the original
    // already claimed.
    listener->_claimedTouches = _claimedTouches;
    listener->_needSwallow = _needSwallow;
    return listener;
}

} // namespace engine
