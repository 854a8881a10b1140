/*
 * Tests Layer's defaults and the touch, keyboard and acceleration listeners it keeps with the
 * director's event dispatcher. JournalLayer records every callback it receives as a string in a
 * journal owned by the fixture, so a test can compare both which callbacks ran and in what order.
 * The fixture enables the dispatcher and runs a scene that holds the layer. It also builds two
 * touches with IDs 0 and 1, and every touch event the tests dispatch carries both of them. Each
 * test toggles a feature, then checks which listener object the layer holds, whether a replaced
 * listener is still registered, and what the journal contains.
 */
#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/EventTouch.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// A layer that writes the callbacks it receives into a journal.
class JournalLayer : public Layer {
public:
    static JournalLayer* create(Journal* journal)
    {
        // The journal is set before init so it is in place before anything can call back, and
        // autorelease leaves ownership to the pool until the scene adds the layer.
        auto* layer = new JournalLayer;
        layer->_journal = journal;
        layer->init();
        layer->autorelease();
        return layer;
    }

    bool onTouchBegan(Touch* touch, Event*) override
    {
        _journal->push_back("began " + std::to_string(touch->getID()));
        // Returning true claims the touch, which is what makes a one-by-one listener deliver the
        // later ended callback for it.
        return true;
    }
    void onTouchEnded(Touch* touch, Event*) override { _journal->push_back("ended " + std::to_string(touch->getID())); }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override
    {
        _journal->push_back("touches began " + std::to_string(touches.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>& touches, Event*) override
    {
        _journal->push_back("touches ended " + std::to_string(touches.size()));
    }
    void onKeyPressed(EventKeyboard::KeyCode, Event*) override { _journal->push_back("key pressed"); }
    void onKeyReleased(EventKeyboard::KeyCode, Event*) override { _journal->push_back("key released"); }

    // These accessors expose the layer's listener fields so tests can check whether a listener
    // exists and whether it is the same object as before.
    EventListener* touchListener() const { return _touchListener; }
    EventListener* keyboardListener() const { return _keyboardListener; }
    EventListener* accelerationListener() const { return _accelerationListener; }

private:
    // Not owned: it points at the fixture's journal, which is destroyed only after TearDown has
    // released the layer.
    Journal* _journal = nullptr;
};

// The director's dispatcher, enabled, with a running scene holding the layer.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        Scene* scene = Scene::create();
        layer = JournalLayer::create(&journal);
        scene->addChild(layer);
        director->runWithScene(scene);
        // Switches to the pending scene now instead of on a main loop pass, so the layer is in the
        // running scene before any event is dispatched.
        director->setNextScene();
        first = new Touch;
        second = new Touch;
        // The IDs 0 and 1 are what appear in journal entries such as "began 0" and "began 1".
        first->setTouchInfo(0, 10.0f, 10.0f);
        second->setTouchInfo(1, 20.0f, 20.0f);
    }

    void TearDown() override
    {
        first->release();
        second->release();
        // Ending the director and running one main loop pass tears the scene down, and clearing
        // the pool frees this test's autoreleased objects before the next test starts.
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void touch(EventTouch::EventCode code)
    {
        EventTouch event;
        event.setEventCode(code);
        // Both touches go in every event, so the all-at-once callbacks log a count of 2 and the
        // one-by-one callbacks run once per touch.
        event.setTouches({first, second});
        dispatcher->dispatchEvent(&event);
    }

    Journal journal;
    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    JournalLayer* layer = nullptr;
    Touch* first = nullptr;
    Touch* second = nullptr;
};

} // namespace

TEST_F(LayerTest, CoversTheWindowAroundItsCentre)
{
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    EXPECT_EQ(layer->getTouchMode(), Layer::TOUCH_ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    // No touch listener exists until touch is enabled.
    EXPECT_EQ(layer->touchListener(), nullptr);
}

TEST_F(LayerTest, DefaultModeDeliversAllTouchesAtOnce)
{
    layer->setTouchEnabled(true);
    EventListener* listener = layer->touchListener();
    // Enabling touch a second time keeps the existing listener instead of building a new one.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->touchListener(), listener);
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(listener), nullptr);

    touch(EventTouch::EventCode::BEGAN);
    touch(EventTouch::EventCode::ENDED);
    EXPECT_EQ(journal, (Journal{"touches began 2", "touches ended 2"}));

    journal.clear();
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->touchListener(), nullptr);
    // Disabling touch both unregisters the listener and drops the layer's pointer to it.
    EXPECT_FALSE(listener->isRegistered());
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LayerTest, TouchModeSwitchReplacesTheListenerKind)
{
    // While disabled the mode is only stored.
    layer->setTouchMode(Layer::TOUCH_ONE_BY_ONE);
    EXPECT_EQ(layer->touchListener(), nullptr);
    layer->setTouchMode(Layer::TOUCH_ALL_AT_ONCE);

    layer->setTouchEnabled(true);
    EventListener* allAtOnce = layer->touchListener();
    // Switching the mode while touch is enabled unregisters the old listener and builds one of the
    // other kind.
    layer->setTouchMode(Layer::TOUCH_ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->touchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    EXPECT_FALSE(allAtOnce->isRegistered());

    touch(EventTouch::EventCode::BEGAN);
    touch(EventTouch::EventCode::ENDED);
    // In one-by-one mode each touch gets its own callback: both began callbacks for the BEGAN
    // event, then both ended callbacks for the ENDED event.
    EXPECT_EQ(journal, (Journal{"began 0", "began 1", "ended 0", "ended 1"}));

    // Changing the swallow setting builds a new listener rather than changing the current one.
    layer->setSwallowsTouches(false);
    auto* rebuilt = dynamic_cast<EventListenerTouchOneByOne*>(layer->touchListener());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(static_cast<EventListener*>(rebuilt), static_cast<EventListener*>(oneByOne));
    EXPECT_FALSE(rebuilt->isSwallowTouches());
}

TEST_F(LayerTest, KeyboardListenerCallsTheKeyCallbacks)
{
    layer->setKeyboardEnabled(true);
    // The keypad flag follows setKeyboardEnabled, so both names refer to the same state.
    EXPECT_TRUE(layer->isKeypadEnabled());
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ENTER, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_ENTER, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    EXPECT_EQ(journal, (Journal{"key pressed", "key released"}));

    journal.clear();
    EventListener* listener = layer->keyboardListener();
    layer->setKeypadEnabled(false);
    EXPECT_FALSE(listener->isRegistered());
    dispatcher->dispatchEvent(&press);
    EXPECT_TRUE(journal.empty());

    layer->setAccelerometerEnabled(true);
    EXPECT_NE(layer->accelerationListener(), nullptr);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->accelerationListener(), nullptr);
}

TEST_F(LayerTest, PausedLayerHearsNothing)
{
    layer->setTouchEnabled(true);
    // A paused node's listeners receive nothing, and resume lets the same listener hear events
    // again.
    layer->pause();
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(journal.empty());
    layer->resume();
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(journal, (Journal{"touches began 2"}));
}
