#pragma once

#include "engine/2d/Node.h"
#include "engine/base/EventKeyboard.h"

#include <vector>

namespace engine {

class Event;
class EventListener;
class Touch;
struct Acceleration;

// A window-sized node that can own touch, keyboard and acceleration
// listeners bound to its own virtual callbacks, so a subclass receives input
// by overriding them. The listeners live until disabled or until the node
// dies. Main thread only.
class Layer : public Node {
public:
    // Touch modes.
    static constexpr int TOUCH_ALL_AT_ONCE = 0;
    static constexpr int TOUCH_ONE_BY_ONE = 1;

    ~Layer() override;

    std::string getDescription() const override;
    bool init() override;

    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // One touch at a time (touch mode 1); true claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All touches at once (touch mode 0, the default).
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyAccelerate(Acceleration* acceleration);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void legacyRegisterWithTouchDispatcher();

    // A change while touch is enabled replaces the listener by one of the new kind.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const;
    // Whether a one-by-one listener keeps the touches it claims from others.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const;
    virtual bool isAccelerometerEnabled() const;
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const;
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyPressed(int keyCode);
    virtual void legacyKeyReleased(int keyCode);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const;
    virtual void setKeypadEnabled(bool enabled);
    virtual void legacyKeyBackClicked();
    virtual void legacyKeyMenuClicked();

    // Installs (or removes) the touch listener of the current mode with
    // scene-graph priority on this layer.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

protected:
    // Ignores the anchor for its position and anchors at its centre.
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
    EventListener* _accelerationListener = nullptr;
    int _touchMode = TOUCH_ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

} // namespace engine
