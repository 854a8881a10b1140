/*
 * Exercises the engine's event dispatcher through the director's shared instance. Each fixture
 * test enables the dispatcher, runs a fresh scene, registers listeners that append labels to a
 * journal vector, dispatches events and compares the journal with the expected call order. The
 * tests pin the ordering rules: negative fixed priorities first, then scene-graph listeners front
 * to back, then positive fixed ones. They also cover stopped propagation, adding and removing
 * listeners while a dispatch runs, pausing tied to node state, the references the dispatcher
 * holds, and delivery of keyboard, mouse and touch events. Tests that retain a listener to watch
 * its reference count release it before returning.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/EventMouse.h"
#include "engine/base/EventTouch.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Touch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

using EventJournal = std::vector<std::string>;

// Listener id that journalListener uses by default and most tests dispatch.
const char* const kEvent = "test_event";

// Bare Node subclass whose create hands the new node to the autorelease pool, so the pool holds
// its first reference until a parent or the test takes another.
class DispatchNode : public Node {
public:
    static DispatchNode* create()
    {
        auto* node = new DispatchNode;
        node->init();
        node->autorelease();
        return node;
    }
};

// A custom listener that writes its label into the journal and may stop the event.
EventListenerCustom* journalListener(EventJournal* journal, const std::string& label, bool stop = false,
                                     const char* eventName = kEvent)
{
    // The lambda captures the journal by pointer, so the journal must outlive every dispatch to
    // this listener; label and stop are captured by value.
    return EventListenerCustom::create(eventName, [journal, label, stop](EventCustom* event) {
        journal->push_back(label);
        if (stop)
            event->stopPropagation();
    });
}

// The director's dispatcher, enabled, with a running scene.
class EventDispatcherTest : public ::testing::Test {
protected:
    // The director is a singleton, so its dispatcher carries over between tests. It is enabled
    // here because DirectorsDispatcherIsDisabledUntilTheViewIsSet expects it to start disabled.
    // setNextScene makes the scene the running one before any test adds nodes, which the assertion
    // checks.
    void SetUp() override
    {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        director->runWithScene(scene);
        director->setNextScene();
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    // A running node in the scene with a journal listener.
    DispatchNode* addNodeWithListener(EventJournal* journal, const std::string& label, int localZOrder = 0)
    {
        DispatchNode* node = DispatchNode::create();
        // The node joins the running scene before its listener is registered. The listener
        // therefore comes out unpaused; PausedNodeListenersAreSilentAndFixedOnesStartUnpaused
        // shows the opposite case.
        scene->addChild(node, localZOrder);
        dispatcher->addEventListenerWithSceneGraphPriority(journalListener(journal, label), node);
        return node;
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(EventDispatcherTest, CallsNegativeFixedThenSceneGraphFrontToBackThenPositiveFixed)
{
    EventJournal journal;
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "+3"), 3);
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "-1"), -1);
    addNodeWithListener(&journal, "A");
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "+1"), 1);
    addNodeWithListener(&journal, "B"); // added later: drawn in front of A
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "-5"), -5);

    dispatcher->dispatchCustomEvent(kEvent);
    // Negative fixed priorities run in ascending order whatever their insertion order (-5 before
    // -1). Then come scene-graph listeners in reverse draw order, then positive fixed ones
    // ascending. Priority 0 is left to the scene graph and refused for fixed listeners.
    EXPECT_EQ(journal, (EventJournal{"-5", "-1", "B", "A", "+1", "+3"}));
}

TEST_F(EventDispatcherTest, SceneGraphOrderFollowsLocalAndGlobalZOrder)
{
    EventJournal journal;
    DispatchNode* back = addNodeWithListener(&journal, "back", -1);
    DispatchNode* parent = addNodeWithListener(&journal, "parent", 0);
    DispatchNode* child = DispatchNode::create();
    parent->addChild(child, -1); // drawn before its parent
    dispatcher->addEventListenerWithSceneGraphPriority(journalListener(&journal, "child"), child);
    DispatchNode* front = addNodeWithListener(&journal, "front", 5);

    dispatcher->dispatchCustomEvent(kEvent);
    // Draw order is back (-1), child (-1 under parent), parent (0), front (5). Listeners are asked
    // in the reverse of that order, so the child, drawn before its parent, is asked after it.
    EXPECT_EQ(journal, (EventJournal{"front", "parent", "child", "back"}));

    // The reorder marks the listeners for sorting again.
    journal.clear();
    front->setLocalZOrder(-2);
    dispatcher->dispatchCustomEvent(kEvent);
    // With front at -2 the draw order becomes front, back, child, parent; reversing it puts front
    // last.
    EXPECT_EQ(journal, (EventJournal{"parent", "child", "back", "front"}));

    // A higher global z order draws later, so it is asked first.
    journal.clear();
    back->setGlobalZOrder(1.0f);
    dispatcher->dispatchCustomEvent(kEvent);
    // back now draws after all other nodes, whatever their local z order, so it moves from last to
    // first.
    EXPECT_EQ(journal, (EventJournal{"back", "parent", "child", "front"}));
}

TEST_F(EventDispatcherTest, RunningNodeOutsideTheSceneComesAfterTheScenesNodes)
{
    EventJournal journal;
    DispatchNode* outside = DispatchNode::create();
    // onEnter marks the node running without giving it a parent, so its listener is registered
    // unpaused but no scene traversal reaches it. The expectation places such a listener after the
    // scene's nodes and before positive fixed listeners.
    outside->onEnter();
    dispatcher->addEventListenerWithSceneGraphPriority(journalListener(&journal, "outside"), outside);
    addNodeWithListener(&journal, "inside");
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "+1"), 1);

    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"inside", "outside", "+1"}));
    // Balances the manual onEnter before the test ends.
    outside->onExit();
}

TEST_F(EventDispatcherTest, TwoListenersOfOneNodeAreBothCalled)
{
    EventJournal journal;
    DispatchNode* node = addNodeWithListener(&journal, "first");
    dispatcher->addEventListenerWithSceneGraphPriority(journalListener(&journal, "second"), node);
    dispatcher->dispatchCustomEvent(kEvent);
    // Sorted because the test only requires that both listeners of the node run, not any order
    // between them.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (EventJournal{"first", "second"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoLaterListener)
{
    EventJournal journal;
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "-1"), -1);
    DispatchNode* node = DispatchNode::create();
    scene->addChild(node);
    dispatcher->addEventListenerWithSceneGraphPriority(journalListener(&journal, "stopper", true), node);
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "+1"), 1);
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "+2"), 2);

    dispatcher->dispatchCustomEvent(kEvent);
    // The stopper's scene-graph listener runs after -1 and stops the event, so neither positive
    // fixed listener is called.
    EXPECT_EQ(journal, (EventJournal{"-1", "stopper"}));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchOnlySeesTheNextEvent)
{
    EventJournal journal;
    EventListenerCustom* late = journalListener(&journal, "late", false);
    bool added = false;
    auto adder = [&](EventCustom*) {
        journal.push_back("adder");
        // The guard keeps the second dispatch from registering the same listener again.
        if (!added) {
            added = true;
            // Registered from inside the running dispatch. The expectations show it counts as
            // registered at once but is not called until the next dispatch.
            dispatcher->addEventListenerWithFixedPriority(late, 5);
        }
    };
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create(kEvent, adder), 1);

    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"adder"}));
    EXPECT_TRUE(late->isRegistered());

    dispatcher->dispatchCustomEvent(kEvent);
    // On the second dispatch adder, at priority 1, runs before late at priority 5.
    EXPECT_EQ(journal, (EventJournal{"adder", "adder", "late"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchIsSkippedAndReleasedAtTheEnd)
{
    EventJournal journal;
    EventListenerCustom* victim = journalListener(&journal, "victim");
    victim->retain(); // the test's own reference, to watch the dispatcher's go
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    EXPECT_EQ(victim->getReferenceCount(), 3u); // test, pool, dispatcher

    uint32_t countInside = 0;
    auto remover = [&](EventCustom*) {
        journal.push_back("remover");
        // Removed mid-dispatch, the listener is marked unregistered and skipped. It would
        // otherwise run next at priority 2. The dispatcher keeps its reference until the dispatch
        // ends, which countInside records.
        dispatcher->removeEventListener(victim);
        countInside = victim->getReferenceCount();
    };
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create(kEvent, remover), 1);

    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"remover"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(countInside, 3u);                 // still held while the dispatch runs
    EXPECT_EQ(victim->getReferenceCount(), 2u); // dropped when it ended
    victim->release();
}

TEST_F(EventDispatcherTest, NestedDispatchDeliversFullyAndSweepsOnlyAtTheOuterEnd)
{
    EventJournal journal;
    EventListenerCustom* inner = journalListener(&journal, "inner-listener", false, "inner");
    inner->retain();
    dispatcher->addEventListenerWithFixedPriority(inner, 1);
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "inner-second", false, "inner"), 2);

    uint32_t countAfterNested = 0;
    auto outer = [&](EventCustom*) {
        dispatcher->removeEventListener(inner);
        // A nested dispatch of a different id while the outer one runs. The removed inner listener
        // is skipped, but the dispatcher still holds it.
        dispatcher->dispatchCustomEvent("inner");
        countAfterNested = inner->getReferenceCount();
    };
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create(kEvent, outer), 1);

    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"inner-second"}));
    EXPECT_EQ(countAfterNested, 3u); // the nested dispatch did not sweep
    // The outer dispatch sweeps only its own id; the next dispatch of "inner" does.
    dispatcher->dispatchCustomEvent("inner");
    // The count falls from 3 to 2, the test's retain and the pool.
    EXPECT_EQ(inner->getReferenceCount(), 2u);
    inner->release();
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing)
{
    EventJournal journal;
    dispatcher->addEventListenerWithFixedPriority(journalListener(&journal, "fixed"), 1);
    addNodeWithListener(&journal, "node");
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(journal.empty());
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(kEvent);
    // Both the fixed and the scene-graph listener run once the dispatcher is enabled again, so
    // disabling drops events without unregistering anything.
    EXPECT_EQ(journal.size(), 2u);
}

TEST(EventDispatcher, DirectorsDispatcherIsDisabledUntilTheViewIsSet)
{
    // Plain TEST, not the fixture, so SetUp does not enable the dispatcher first. The test expects
    // it to be disabled and to drop the dispatch even with a listener registered.
    Director* director = Director::getInstance();
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EventJournal journal;
    director->getEventDispatcher()->addEventListenerWithFixedPriority(journalListener(&journal, "x"), 1);
    director->getEventDispatcher()->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventDispatcherTest, PausedNodeListenersAreSilentAndFixedOnesStartUnpaused)
{
    EventJournal journal;
    DispatchNode* node = addNodeWithListener(&journal, "node");
    DispatchNode* notRunning = DispatchNode::create();
    EventListenerCustom* idle = journalListener(&journal, "idle");
    // notRunning was never added to a running scene, so its listener is registered paused, while
    // fixed-priority listeners are unpaused on registration.
    dispatcher->addEventListenerWithSceneGraphPriority(idle, notRunning);
    EXPECT_TRUE(idle->isPaused());
    EventListenerCustom* fixed = journalListener(&journal, "fixed");
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);
    EXPECT_FALSE(fixed->isPaused());

    // Pausing the node silences its scene-graph listener; the fixed one still runs.
    node->pause();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"fixed"}));

    journal.clear();
    node->resume();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"node", "fixed"}));

    // Leaving the running scene pauses, entering again resumes.
    journal.clear();
    // The retain keeps the node alive once removeFromParent drops the scene's reference, so it can
    // be added back; the release after re-adding leaves the scene holding it.
    node->retain();
    node->removeFromParent();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"fixed"}));
    journal.clear();
    scene->addChild(node);
    node->release();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"node", "fixed"}));
}

TEST_F(EventDispatcherTest, SceneGraphListenersOfADeadNodeAreRemoved)
{
    EventJournal journal;
    EventListenerCustom* listener = journalListener(&journal, "node");
    // Retained so the listener outlives its node and its state can be checked afterwards.
    listener->retain();
    {
        DispatchNode* node = DispatchNode::create();
        scene->addChild(node);
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        // The scene's reference goes with the node's removal.
        node->removeFromParent(); // the pool's reference is the last one
    }
    // Clearing the pool destroys the node. The expectations show this unregisters its listener,
    // clears the listener's node and drops the dispatcher's reference. The same clear drops the
    // listener's own pool reference, so the remaining count of 1 is the test's retain.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(journal.empty());
    listener->release();
}

TEST_F(EventDispatcherTest, NodeMovingToAnotherDispatcherLeavesItsListenersBehind)
{
    EventJournal journal;
    DispatchNode* node = addNodeWithListener(&journal, "node");
    auto* other = new EventDispatcher;
    // Moving the node to another dispatcher takes its listener out of the director's, so the
    // dispatch below reaches nothing.
    node->setEventDispatcher(other);
    EXPECT_EQ(node->getEventDispatcher(), other);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(journal.empty());
    // The node is handed back to the director's dispatcher before other is released, so it does
    // not keep a pointer to a destroyed dispatcher.
    node->setEventDispatcher(dispatcher);
    other->release();
}

TEST_F(EventDispatcherTest, RemoveAllKeepsInternalIdsAndDestructorReleasesEverything)
{
    // A private dispatcher, so removeAllEventListeners leaves the director's listeners untouched.
    auto* own = new EventDispatcher;
    own->setEnabled(true);
    EventJournal journal;
    EventListenerCustom* internal = journalListener(&journal, "bg", false, "event_come_to_background");
    EventListenerCustom* plain = journalListener(&journal, "plain");
    internal->retain();
    plain->retain();
    own->addEventListenerWithFixedPriority(internal, 1);
    own->addEventListenerWithFixedPriority(plain, 1);

    // The expectations show that listeners on the event_come_to_background id survive this call
    // while ordinary ids are removed.
    own->removeAllEventListeners();
    EXPECT_TRUE(internal->isRegistered());
    EXPECT_FALSE(plain->isRegistered());
    own->dispatchCustomEvent("event_come_to_background");
    EXPECT_EQ(journal, (EventJournal{"bg"}));

    // Dropping the only reference destroys own. Its destructor unregisters even the kept listener
    // and releases its reference.
    own->release();
    EXPECT_FALSE(internal->isRegistered());
    EXPECT_EQ(internal->getReferenceCount(), 2u); // test and pool
    internal->release();
    plain->release();
}

TEST_F(EventDispatcherTest, RemovingByIdAndQueuedRemovalsRelease)
{
    EventJournal journal;
    EventListenerCustom* a = journalListener(&journal, "a");
    EventListenerCustom* b = journalListener(&journal, "b");
    a->retain();
    b->retain();
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    addNodeWithListener(&journal, "node");
    // Removes every listener with this id, fixed and scene graph alike. Outside a dispatch the
    // reference is released at once, so a falls to 2.
    dispatcher->removeEventListenersForListenerID(kEvent);
    EXPECT_FALSE(a->isRegistered());
    EXPECT_EQ(a->getReferenceCount(), 2u);

    // Queued during a dispatch and removed before it ended: never filed.
    auto addThenRemove = [&](EventCustom*) {
        dispatcher->addEventListenerWithFixedPriority(b, 1);
        // The removal cancels the queued addition before the dispatch ends, so b never holds a
        // dispatcher reference.
        dispatcher->removeEventListener(b);
    };
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("other", addThenRemove), 1);
    dispatcher->dispatchCustomEvent("other");
    EXPECT_FALSE(b->isRegistered());
    EXPECT_EQ(b->getReferenceCount(), 2u);
    dispatcher->dispatchCustomEvent(kEvent);
    // Neither a nor the node's listener remains, so nothing is journaled.
    EXPECT_TRUE(journal.empty());
    a->release();
    b->release();
}

TEST_F(EventDispatcherTest, CallerErrorsAreRefused)
{
    EventJournal journal;
    EventListenerCustom* listener = journalListener(&journal, "x");
    // Fixed priority 0 is refused. So is a scene-graph registration with a null node, and null
    // listeners are ignored.
    dispatcher->addEventListenerWithFixedPriority(listener, 0);
    EXPECT_FALSE(listener->isRegistered());
    dispatcher->addEventListenerWithSceneGraphPriority(listener, nullptr);
    EXPECT_FALSE(listener->isRegistered());
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    dispatcher->removeEventListener(nullptr);

    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // A second registration of an already registered listener is refused, so one dispatch calls it
    // once.
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(journal, (EventJournal{"x"}));
}

TEST_F(EventDispatcherTest, UnavailableListenersAreNotRegistered)
{
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    // With no key callback the keyboard listener is unavailable, so the dispatcher refuses it and
    // takes no reference; the count of 1 is the pool's.
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    EXPECT_FALSE(keyboard->isRegistered());
    EXPECT_EQ(keyboard->getReferenceCount(), 1u);

    EventListenerCustom* custom = EventListenerCustom::create(kEvent, nullptr);
    // A custom listener with a null callback is unavailable and refused the same way.
    dispatcher->addEventListenerWithFixedPriority(custom, 1);
    EXPECT_FALSE(custom->isRegistered());
}

TEST_F(EventDispatcherTest, KeyboardEventsReachPressedAndReleasedCallbacks)
{
    std::vector<std::pair<EventKeyboard::KeyCode, bool>> keys;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event* event) {
        // A fixed-priority listener has no node, so the event's current target is null during its
        // call.
        EXPECT_EQ(event->getCurrentTarget(), nullptr);
        keys.emplace_back(code, false);
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    EventKeyboard press(EventKeyboard::KeyCode::KEY_ENTER, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_ENTER, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    // Only onKeyReleased is set, so the press is ignored and one entry is recorded.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, EventKeyboard::KeyCode::KEY_ENTER);
}

TEST_F(EventDispatcherTest, MouseEventsReachNodesSeenByTheDefaultCamera)
{
    EventJournal journal;
    auto mouseListener = [&journal](const std::string& label) {
        EventListenerMouse* listener = EventListenerMouse::create();
        listener->onMouseDown = [&journal, label](EventMouse* event) {
            journal.push_back(label + ":" + std::to_string(event->getMouseButton()));
        };
        return listener;
    };
    DispatchNode* seen = DispatchNode::create();
    DispatchNode* hidden = DispatchNode::create();
    // The expectation shows the default camera does not visit a node with mask 2, so this node's
    // listener is never asked.
    hidden->setCameraMask(2);
    scene->addChild(seen);
    scene->addChild(hidden);
    dispatcher->addEventListenerWithSceneGraphPriority(mouseListener("seen"), seen);
    dispatcher->addEventListenerWithSceneGraphPriority(mouseListener("hidden"), hidden);
    dispatcher->addEventListenerWithFixedPriority(mouseListener("fixed"), 1);

    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    down.setMouseButton(EventMouse::BUTTON_RIGHT);
    dispatcher->dispatchEvent(&down);
    // Both recorded calls carry BUTTON_RIGHT, which to_string prints as 1. The fixed listener runs
    // once, after the scene-graph pass.
    EXPECT_EQ(journal, (EventJournal{"seen:1", "fixed:1"}));
}

TEST_F(EventDispatcherTest, ClickReachesTheNodeInFrontFirst)
{
    EventJournal journal;
    auto clickListener = [&journal](const std::string& label) {
        EventListenerMouse* listener = EventListenerMouse::create();
        listener->onMouseDown = [&journal, label](EventMouse*) { journal.push_back(label); };
        return listener;
    };
    DispatchNode* behind = DispatchNode::create();
    DispatchNode* front = DispatchNode::create();
    // front is added first but with z 1, so z order, not insertion order, puts it first.
    scene->addChild(front, 1);
    scene->addChild(behind, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(clickListener("behind"), behind);
    dispatcher->addEventListenerWithSceneGraphPriority(clickListener("front"), front);

    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(journal, (EventJournal{"front", "behind"}));
}

TEST_F(EventDispatcherTest, MouseEventsAreDeliveredOncePerMatchingCameraFrontCameraFirst)
{
    std::vector<Camera*> visiting;
    DispatchNode* node = DispatchNode::create();
    // Mask 1|2 makes the node visible to the default camera and to the second camera.
    node->setCameraMask(1 | 2);
    scene->addChild(node);
    EventListenerMouse* listener = EventListenerMouse::create();
    listener->onMouseDown = [&visiting](EventMouse*) { visiting.push_back(Camera::visitingCamera); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

    // Drawn after the default camera (higher depth), so asked first.
    Camera* second = Camera::create();
    // Flag 2 matches one bit of the node's mask.
    second->setCameraFlag(2);
    second->setDepth(1);
    scene->addChild(second);
    Camera* hidden = Camera::create();
    hidden->setCameraFlag(1);
    // An invisible camera is skipped even though its flag matches, so the node gets two calls, not
    // three.
    hidden->setVisible(false);
    scene->addChild(hidden);

    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(visiting, (std::vector<Camera*>{second, scene->getDefaultCamera()}));
    // visitingCamera is reset to null once the dispatch finishes.
    EXPECT_EQ(Camera::visitingCamera, nullptr);

    // A stop during the first camera's pass ends the delivery.
    visiting.clear();
    listener->onMouseDown = [&visiting](EventMouse* event) {
        visiting.push_back(Camera::visitingCamera);
        event->stopPropagation();
    };
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(visiting, (std::vector<Camera*>{second}));
    EXPECT_EQ(Camera::visitingCamera, nullptr);
}

TEST_F(EventDispatcherTest, OneByOneTouchesNeedAClaimAndSwallowedOnesSkipAllAtOnce)
{
    EventJournal journal;
    DispatchNode* front = DispatchNode::create();
    DispatchNode* back = DispatchNode::create();
    scene->addChild(back);
    // back is added first, so front draws later and is asked first.
    scene->addChild(front);

    // Touches made with new are released at the end of the test.
    Touch* first = new Touch;
    Touch* second = new Touch;
    first->setTouchInfo(0, 10, 10);
    second->setTouchInfo(1, 20, 20);

    // The front listener claims and swallows only the first touch; the back
    // one refuses every touch.
    EventListenerTouchOneByOne* claimer = EventListenerTouchOneByOne::create();
    claimer->setSwallowTouches(true);
    claimer->onTouchBegan = [&](Touch* touch, Event*) {
        journal.push_back("claimer began " + std::to_string(touch->getID()));
        return touch == first;
    };
    claimer->onTouchEnded = [&](Touch* touch, Event*) {
        journal.push_back("claimer ended " + std::to_string(touch->getID()));
    };
    EventListenerTouchOneByOne* refuser = EventListenerTouchOneByOne::create();
    refuser->onTouchBegan = [&](Touch* touch, Event*) {
        journal.push_back("refuser began " + std::to_string(touch->getID()));
        return false;
    };
    refuser->onTouchEnded = [&](Touch*, Event*) { journal.push_back("refuser ended"); };
    EventListenerTouchAllAtOnce* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        std::string ids;
        for (Touch* touch : touches)
            ids += std::to_string(touch->getID());
        journal.push_back("all began " + ids);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(claimer, front);
    dispatcher->addEventListenerWithSceneGraphPriority(refuser, back);
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    EventTouch began;
    began.setEventCode(EventTouch::EventCode::BEGAN);
    began.setTouches({first, second});
    dispatcher->dispatchEvent(&began);
    // The claimer takes touch 0 and swallows it, so only touch 1, which it refuses, goes on to the
    // refuser and then to the all-at-once listener.
    EXPECT_EQ(journal, (EventJournal{"claimer began 0", "claimer began 1", "refuser began 1", "all began 1"}));
    // Only the touch whose onTouchBegan returned true is recorded as claimed.
    EXPECT_EQ(claimer->getClaimedTouches(), (std::vector<Touch*>{first}));

    // A clone starts with the claimed touches.
    auto* clone = static_cast<EventListenerTouchOneByOne*>(claimer->clone());
    EXPECT_EQ(clone->getClaimedTouches(), (std::vector<Touch*>{first}));
    EXPECT_TRUE(clone->isSwallowTouches());
    EXPECT_FALSE(clone->isRegistered());

    journal.clear();
    EventTouch ended;
    ended.setEventCode(EventTouch::EventCode::ENDED);
    ended.setTouches({first, second});
    dispatcher->dispatchEvent(&ended);
    // Ended reaches only the listener that claimed a touch in began, so the refuser and touch 1
    // produce nothing. The all-at-once listener has no ended callback.
    EXPECT_EQ(journal, (EventJournal{"claimer ended 0"}));
    // The claim is dropped once its touch ends.
    EXPECT_TRUE(claimer->getClaimedTouches().empty());

    first->release();
    second->release();
}

TEST_F(EventDispatcherTest, ProjectionChangeIsAnnouncedWithTheDirector)
{
    std::vector<void*> seen;
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create(Director::EVENT_PROJECTION_CHANGED,
                                    [&](EventCustom* event) { seen.push_back(event->getUserData()); }),
        1);
    // setProjection dispatches EVENT_PROJECTION_CHANGED with the director as user data, as the
    // expectations check.
    director->setProjection(Director::Projection::_2D);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], director);
}

TEST_F(EventDispatcherTest, DirectorResetRemovesTheListeners)
{
    EventJournal journal;
    EventListenerCustom* listener = journalListener(&journal, "x");
    listener->retain();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // reset unregisters the listener and drops the dispatcher's reference, leaving the test's
    // retain and the pool.
    director->reset();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    listener->release();
}
