/*
 * Gives a node window-sized content and optional input listeners. Each setter for touch, keyboard
 * or acceleration stores its flag and drops the old listener. When enabling, it builds a listener
 * whose callbacks call the layer's virtual handlers and registers it with scene-graph priority on
 * this node. Touch mode and swallowing are read only while a touch listener is built, so changing
 * either while touch is on rebuilds the listener. The handlers here do nothing except
 * onTouchBegan, which claims the touch.
 */
#include "engine/2d/Layer.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/StringUtils.h"

namespace engine {

Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// The node's destructor removes the listeners registered for it.
Layer::~Layer() = default;

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

bool Layer::init()
{
    // Takes the window size from the director; never fails.
    setContentSize(_director->getWinSize());
    return true;
}

bool Layer::legacyTouchBegan(Touch*, Event*)
{
    // Claims no touch.
    return false;
}

void Layer::legacyTouchMoved(Touch*, Event*)
{
}

void Layer::legacyTouchEnded(Touch*, Event*)
{
}

void Layer::legacyTouchCancelled(Touch*, Event*)
{
}

void Layer::legacyTouchesBegan(const std::vector<Touch*>&, Event*)
{
}

void Layer::legacyTouchesMoved(const std::vector<Touch*>&, Event*)
{
}

void Layer::legacyTouchesEnded(const std::vector<Touch*>&, Event*)
{
}

void Layer::legacyTouchesCancelled(const std::vector<Touch*>&, Event*)
{
}

bool Layer::onTouchBegan(Touch*, Event*)
{
    // Claims every touch offered, so a one-by-one layer with swallowing on, the default, keeps
    // each touch from the listeners behind it.
    return true;
}

void Layer::onTouchMoved(Touch*, Event*)
{
}

void Layer::onTouchEnded(Touch*, Event*)
{
}

void Layer::onTouchCancelled(Touch*, Event*)
{
}

void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*)
{
}

void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*)
{
}

void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*)
{
}

void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*)
{
}

void Layer::legacyAccelerate(Acceleration*)
{
}

void Layer::onAcceleration(Acceleration*, Event*)
{
}

// Nothing is registered here; setTouchEnabled does the registering.
void Layer::legacyRegisterWithTouchDispatcher()
{
}

void Layer::setTouchEnabled(bool enabled)
{
    // Setting the same value does nothing, so enabling twice cannot register a second listener.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;

    if (!enabled) {
        // The flag changes first, then the listener is removed and forgotten, so a later enable
        // builds a fresh one of the current mode.
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return;
    }
    if (_touchListener)
        return;

    // The callbacks go through the virtual operations, so overrides receive them.
    if (_touchMode == TOUCH_ONE_BY_ONE) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        // Swallowing is fixed when the listener is built; setSwallowsTouches rebuilds the listener
        // to change it.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // Dispatch order for this listener follows this node's place in the scene graph.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(int mode)
{
    if (mode == _touchMode)
        return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Disabling must come first: it clears the flag and _touchListener, so the enable that
        // follows gets past both early returns and builds a listener of the new mode.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int Layer::getTouchMode() const
{
    return _touchMode;
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (swallowsTouches == _swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

bool Layer::isSwallowsTouches() const
{
    return _swallowsTouches;
}

bool Layer::isAccelerometerEnabled() const
{
    return _accelerometerEnabled;
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (enabled == _accelerometerEnabled)
        return;
    _accelerometerEnabled = enabled;
    // Any old listener is dropped on each change, and a new one is made only when enabling.
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        _accelerationListener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
    }
}

// The interval is ignored.
void Layer::setAccelerometerInterval(double)
{
}

bool Layer::isKeyboardEnabled() const
{
    return _keyboardEnabled;
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (enabled == _keyboardEnabled)
        return;
    _keyboardEnabled = enabled;
    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event) {
            onKeyPressed(keyCode, event);
        };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) {
            onKeyReleased(keyCode, event);
        };
        _keyboardListener = listener;
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

// Empty, like the other legacy hooks; the listeners built here call only the on-prefixed handlers.
void Layer::legacyKeyPressed(int)
{
}

void Layer::legacyKeyReleased(int)
{
}

void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*)
{
}

void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*)
{
}

bool Layer::isKeypadEnabled() const
{
    // Keypad and keyboard share one flag and one listener.
    return _keyboardEnabled;
}

void Layer::setKeypadEnabled(bool enabled)
{
    setKeyboardEnabled(enabled);
}

void Layer::legacyKeyBackClicked()
{
}

void Layer::legacyKeyMenuClicked()
{
}

} // namespace engine
