/*
 * Tests listeners and event value types without a dispatcher. It covers when each listener kind
 * counts as available, its type, id and starting flags, and how keyboard and mouse listeners route
 * an event through getOnEvent to the matching callback. It also checks what a clone copies, and
 * how mouse and touch events keep their start, previous and current points. Listeners come from
 * create and are left to the autorelease pool.
 */
#include "engine/base/EventCustom.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/EventMouse.h"
#include "engine/base/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(EventListener, AvailabilityFollowsTheRequiredCallbacks)
{
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    // With no key callback the listener is unavailable; setting only onKeyReleased makes it
    // available.
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    EventListenerTouchOneByOne* oneByOne = EventListenerTouchOneByOne::create();
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    oneByOne->onTouchEnded = [](Touch*, Event*) {};
    oneByOne->onTouchCancelled = [](Touch*, Event*) {};
    // For one-by-one touches onTouchBegan is required: the other three callbacks alone leave the
    // listener unavailable.
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    EventListenerTouchAllAtOnce* allAtOnce = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(allAtOnce->checkAvailable());
    allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    // A cancelled callback alone makes an all-at-once listener available.
    EXPECT_TRUE(allAtOnce->checkAvailable());

    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable());
    // Mouse and acceleration listeners count as available with no callback, even with a null
    // acceleration callback.
    EXPECT_TRUE(EventListenerMouse::create()->checkAvailable());
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
}

TEST(EventListener, KindsCarryTheirTypeAndIdAndStartUnregisteredAndPaused)
{
    struct Case {
        EventListener* listener;
        EventListener::Type type;
        std::string id;
    };
    const std::vector<Case> cases = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__cc_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__cc_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__cc_keyboard"},
        {EventListenerMouse::create(), EventListener::Type::MOUSE, "__cc_mouse"},
        {EventListenerAcceleration::create(nullptr), EventListener::Type::ACCELERATION, "__cc_acceleration"},
        {EventListenerCustom::create("game_event", nullptr), EventListener::Type::CUSTOM, "game_event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.listener->getType(), c.type);
        EXPECT_EQ(c.listener->getListenerID(), c.id);
        EXPECT_FALSE(c.listener->isRegistered());
        // Every kind starts unregistered, paused, enabled, with fixed priority 0 and no node.
        EXPECT_TRUE(c.listener->isPaused());
        EXPECT_TRUE(c.listener->isEnabled());
        EXPECT_EQ(c.listener->getFixedPriority(), 0);
        EXPECT_EQ(c.listener->getAssociatedNode(), nullptr);
    }
}

TEST(EventListener, KeyboardListenerWithOnlyReleaseIgnoresPresses)
{
    std::vector<bool> calls;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { calls.push_back(false); };
    EventKeyboard press(EventKeyboard::KeyCode::KEY_A, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_A, false);
    // Calls the listener's handler directly, without a dispatcher, to test its routing alone.
    listener->getOnEvent()(&press);
    listener->getOnEvent()(&release);
    EXPECT_EQ(calls, (std::vector<bool>{false}));
}

TEST(EventListener, MouseEventsGoToTheCallbackOfTheirType)
{
    std::vector<std::string> calls;
    EventListenerMouse* listener = EventListenerMouse::create();
    listener->onMouseDown = [&](EventMouse*) { calls.push_back("down"); };
    listener->onMouseUp = [&](EventMouse*) { calls.push_back("up"); };
    listener->onMouseMove = [&](EventMouse*) { calls.push_back("move"); };
    listener->onMouseScroll = [&](EventMouse*) { calls.push_back("scroll"); };

    // MOUSE_NONE matches no callback, so five events give four calls in order.
    for (auto type : {EventMouse::MouseEventType::MOUSE_NONE, EventMouse::MouseEventType::MOUSE_DOWN,
                      EventMouse::MouseEventType::MOUSE_UP, EventMouse::MouseEventType::MOUSE_MOVE,
                      EventMouse::MouseEventType::MOUSE_SCROLL}) {
        EventMouse event(type);
        listener->getOnEvent()(&event);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "move", "scroll"}));
}

TEST(EventListener, ClonesCopyCallbacksButNotRegistration)
{
    int calls = 0;
    EventListenerCustom* custom = EventListenerCustom::create("named", [&](EventCustom*) { ++calls; });
    // State is set by hand to show that clone does not copy it.
    custom->setRegistered(true);
    custom->setPaused(false);
    custom->setFixedPriority(4);
    EventListenerCustom* copy = custom->clone();
    EXPECT_EQ(copy->getListenerID(), "named");
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_EQ(copy->getFixedPriority(), 0);
    EventCustom event("named");
    // The copy calls the original's callback, so calls reaches 1.
    copy->getOnEvent()(&event);
    EXPECT_EQ(calls, 1);
}

TEST(EventMouse, CursorPositionKeepsPreviousAndFirstPoint)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    EXPECT_EQ(event.getMouseButton(), EventMouse::BUTTON_UNSET);
    EXPECT_EQ(event.getType(), Event::Type::MOUSE);
    event.setCursorPosition(3.0f, 4.0f);
    // The first position becomes the start point, and the second call moves it to previous.
    event.setCursorPosition(5.0f, -6.0f);
    EXPECT_EQ(event.getCursorX(), 5.0f);
    EXPECT_EQ(event.getCursorY(), -6.0f);
    EXPECT_EQ(event.getLocation(), Vec2(5.0f, -6.0f));
    EXPECT_EQ(event.getPreviousLocation(), Vec2(3.0f, 4.0f));
    EXPECT_EQ(event.getStartLocation(), Vec2(3.0f, 4.0f));
    EXPECT_TRUE(event.isStartPointCaptured());
}

TEST(Touch, FirstInfoIsAlsoStartAndPreviousPoint)
{
    Touch* touch = new Touch;
    // The first setTouchInfo also sets the start and previous points; later calls keep the start
    // and move the old point to previous.
    touch->setTouchInfo(2, 10.0f, 20.0f);
    EXPECT_EQ(touch->getID(), 2);
    EXPECT_EQ(touch->getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch->getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    touch->setTouchInfo(2, 15.0f, 25.0f);
    EXPECT_EQ(touch->getLocationInView(), Vec2(15.0f, 25.0f));
    EXPECT_EQ(touch->getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch->getStartLocationInView(), Vec2(10.0f, 20.0f));
    touch->release();
}
