/*
 * Checks ActionManager and ScaleTo: stepping in frames of 1/60 s where the first step only starts
 * the clock, clamping of progress, removal of actions and targets during a step, stepping order,
 * pausing, and tag lookups. HookAction records each update, the end of its update and its
 * destruction in a journal, and its hook lets a test remove actions from inside a step, so the
 * journal's order shows when an action was released. Tests that build their own ActionManager
 * clear the autorelease pool first, so the counts they check reflect only the manager and the
 * test.
 */
#include "engine/2d/Node.h"
#include "engine/base/ActionInterval.h"
#include "engine/base/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScaleTo.h"
#include "engine/base/Scheduler.h"
#include "tests/support/DrainPoolAtExit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::DrainPoolAtExit;

namespace {

// With a 0.1 s ScaleTo, the first step leaves elapsed at 0 and each later step adds 1/60, so
// elapsed reaches 6/60 = 0.1 on the seventh step.
constexpr float kFrame = 1.0f / 60.0f;
// The menu items' zoom tag, the only tag the system uses.
constexpr int kZoomTag = -1061138430;

class TestNode : public Node {
public:
    // The autorelease pool holds the only reference, so a fresh node's count is 1.
    static TestNode* create()
    {
        auto* node = new TestNode;
        node->autorelease();
        return node;
    }
};

// An action whose update runs a hook, records its progress and tells when
// it is destroyed.
class HookAction : public ActionInterval {
public:
    // Journal and label are set after initWithDuration and before the action is handed to the
    // pool.
    static HookAction* create(float duration, std::vector<std::string>* journal, const std::string& label)
    {
        auto* action = new HookAction;
        action->initWithDuration(duration);
        action->_journal = journal;
        action->_label = label;
        action->autorelease();
        return action;
    }
    ~HookAction() override
    {
        // The destruction entry shows in the journal exactly when the last reference was dropped.
        if (_journal)
            _journal->push_back(_label + ":destroyed");
    }
    // The clone keeps duration, journal and label, but not the hook or the recorded progress.
    HookAction* clone() const override { return create(_duration, _journal, _label); }
    void update(float time) override
    {
        _journal->push_back(_label + ":update");
        // The time is recorded before the hook runs, so a step that removes actions still leaves
        // its entry.
        progress.push_back(time);
        if (hook)
            hook(this);
        // Still alive after the hook, whatever it removed.
        _journal->push_back(_label + ":after");
    }

    std::function<void(HookAction*)> hook;
    std::vector<float> progress;

private:
    std::vector<std::string>* _journal = nullptr;
    std::string _label;
};

} // namespace

TEST(ActionManager, ScaleToReachesItsEndOnTheSeventhFrameAndIsRemoved)
{
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* node = TestNode::create();
    ScaleTo* action = ScaleTo::create(0.1f, 1.2f);
    action->setTag(kZoomTag);
    manager->addAction(action, node, false);

    manager->update(kFrame);
    EXPECT_EQ(node->getScale(), 1.0f); // the first step only starts the clock
    for (int step = 2; step <= 6; ++step) {
        manager->update(kFrame);
        EXPECT_LT(node->getScaleX(), 1.2f) << "step " << step;
        EXPECT_EQ(manager->getActionByTag(kZoomTag, node), action);
    }
    manager->update(kFrame);
    EXPECT_EQ(node->getScaleX(), 1.2f);
    EXPECT_EQ(node->getScaleY(), 1.2f);
    EXPECT_EQ(node->getScaleZ(), 1.2f);
    EXPECT_EQ(manager->getActionByTag(kZoomTag, node), nullptr);
    // After the end the action's target is cleared, while its owning target still names the node.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOwningTarget(), node);
    // The element let go of the node: only the pool's reference is left.
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

// Even a zero duration leaves the scale unchanged on the first step; the second step applies the
// end value of 3.0.
TEST(ActionManager, ZeroDurationScaleToEndsOnItsSecondStep)
{
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* node = TestNode::create();
    manager->addAction(ScaleTo::create(0.0f, 3.0f), node, false);
    manager->update(kFrame);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    manager->update(kFrame);
    EXPECT_EQ(node->getScaleX(), 3.0f);
}

TEST(ActionManager, ScaleToStartsFromTheScaleAtStartAndClonesItsSettings)
{
    TestNode* node = TestNode::create();
    node->setScale(2.0f, 4.0f);
    ScaleTo* original = ScaleTo::create(1.0f, 1.0f);
    ScaleTo* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getDuration(), 1.0f);
    EXPECT_EQ(copy->reverse(), nullptr);

    copy->startWithTarget(node);
    copy->update(0.5f);
    // Halfway from (2, 4, 1) to 1: 2 + (1 − 2)·0.5 = 1.5 and 4 + (1 − 4)·0.5 = 2.5, while z is
    // already 1.
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getScaleY(), 2.5f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
}

TEST(ActionManager, ProgressIsClampedAndNotANumberGivesZero)
{
    std::vector<std::string> journal;
    DrainPoolAtExit drain;
    TestNode* node = TestNode::create();
    HookAction* action = HookAction::create(1.0f, &journal, "a");
    action->startWithTarget(node);
    action->step(5.0f); // first tick: 0
    action->step(-3.0f);
    action->step(10.0f);
    action->step(std::numeric_limits<float>::quiet_NaN());
    // What update receives: 0 on the first step whatever the delta, 0 after a negative delta, 1
    // past the duration, and 0 for NaN.
    EXPECT_EQ(action->progress, (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST(ActionManager, DescriptionShowsTheTagWithoutClosingBracket)
{
    ScaleTo* action = ScaleTo::create(1.0f, 2.0f);
    // An action with no tag set prints -1.
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    action->setTag(kZoomTag);
    EXPECT_EQ(action->description(), "<Action | Tag = -1061138430");
}

TEST(ActionManager, ActionRemovedDuringItsOwnStepLivesUntilTheStepReturns)
{
    std::vector<std::string> journal;
    DrainPoolAtExit drain;
    // A manager of its own, owned by the test and released at the end, so nothing else steps these
    // actions.
    auto* manager = new ActionManager;
    TestNode* node = TestNode::create();
    node->retain();
    HookAction* action = HookAction::create(1.0f, &journal, "a");
    action->hook = [manager](HookAction* self) { manager->removeAction(self); };
    manager->addAction(action, node, false);
    PoolManager::getInstance()->getCurrentPool()->clear(); // only the manager holds the action now
    // Pool reference cleared: the test's retain and the manager's element hold the node.
    EXPECT_EQ(node->getReferenceCount(), 2u);

    manager->update(kFrame);
    // The hook removes its own action, yet "after" comes before "destroyed": the manager keeps it
    // alive until its step returns.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "a:after", "a:destroyed"}));
    // The emptied target was let go after its turn.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    manager->release();
}

TEST(ActionManager, RemovingAllActionsOfTheTargetBeingSteppedDropsItAfterItsTurn)
{
    std::vector<std::string> journal;
    DrainPoolAtExit drain;
    auto* manager = new ActionManager;
    TestNode* node = TestNode::create();
    node->retain();
    HookAction* first = HookAction::create(1.0f, &journal, "first");
    HookAction* second = HookAction::create(1.0f, &journal, "second");
    first->hook = [manager, node](HookAction*) { manager->removeAllActionsFromTarget(node); };
    manager->addAction(first, node, false);
    manager->addAction(second, node, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(node->getReferenceCount(), 2u);

    manager->update(kFrame);
    // The second action was released without being stepped; the first after its step.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:update", "second:destroyed", "first:after",
                                                 "first:destroyed"}));
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    manager->release();
}

TEST(ActionManager, RemovingAnotherActionOfTheTargetSkipsNothingElse)
{
    std::vector<std::string> journal;
    DrainPoolAtExit drain;
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* node = TestNode::create();
    HookAction* a = HookAction::create(1.0f, &journal, "a");
    HookAction* b = HookAction::create(1.0f, &journal, "b");
    HookAction* c = HookAction::create(1.0f, &journal, "c");
    // The three actions join the node in the order a, b, c.
    for (HookAction* action : {a, b, c})
        manager->addAction(action, node, false);

    // b removes a (before it): c still runs. Then a later pass: b removes c (after it).
    b->hook = [manager, a](HookAction*) { manager->removeAction(a); };
    manager->update(kFrame);
    // In the first pass b removes a, which has already run this pass, and c still runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "a:after", "b:update", "b:after", "c:update",
                                                 "c:after"}));
    journal.clear();
    b->hook = [manager, c](HookAction*) { manager->removeAction(c); };
    manager->update(kFrame);
    // In the second pass a is gone and b removes c before c's turn, so c is not stepped.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:update", "b:after"}));
    // Leaves the Director's shared manager empty.
    manager->removeAllActions();
}

TEST(ActionManager, TargetsAreSteppedInTheOrderTheyWereAdded)
{
    std::vector<std::string> journal;
    DrainPoolAtExit drain;
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* first = TestNode::create();
    TestNode* second = TestNode::create();
    manager->addAction(HookAction::create(1.0f, &journal, "s1"), second, false);
    manager->addAction(HookAction::create(1.0f, &journal, "f1"), first, false);
    manager->addAction(HookAction::create(1.0f, &journal, "s2"), second, false);
    manager->update(kFrame);
    // The second node comes first because its first action was added first; within a node, actions
    // run in the order they were added.
    EXPECT_EQ(journal, (std::vector<std::string>{"s1:update", "s1:after", "s2:update", "s2:after", "f1:update",
                                                 "f1:after"}));
    manager->removeAllActions();
}

TEST(ActionManager, PausedTargetKeepsItsElapsedTime)
{
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* node = TestNode::create();
    ScaleTo* first = ScaleTo::create(1.0f, 2.0f);
    manager->addAction(first, node, false);
    manager->update(0.0f);
    manager->update(0.25f);
    // update(0) starts the clock, and 0.25 s of a 1 s scale from 1 to 2 gives 1 + 0.25 = 1.25.
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.25f);

    manager->pauseTarget(node);
    manager->update(0.5f);
    EXPECT_FLOAT_EQ(first->getElapsed(), 0.25f);
    // A known target keeps its paused flag when another action is added.
    ScaleTo* second = ScaleTo::create(1.0f, 2.0f);
    manager->addAction(second, node, false);
    manager->update(0.5f);
    EXPECT_FLOAT_EQ(first->getElapsed(), 0.25f);

    manager->resumeTarget(node);
    manager->update(0.25f);
    // After resuming, 0.25 s brings the first action to 0.5, while the action added during the
    // pause takes its first step, which only starts its clock.
    EXPECT_FLOAT_EQ(first->getElapsed(), 0.5f);
    EXPECT_FLOAT_EQ(second->getElapsed(), 0.0f); // its first step
    manager->removeAllActionsFromTarget(node);
}

TEST(ActionManager, TagLookupsAndRemovalsIgnoreUnknownTargets)
{
    ActionManager* manager = Director::getInstance()->getActionManager();
    TestNode* node = TestNode::create();
    TestNode* stranger = TestNode::create();
    ScaleTo* zoom = ScaleTo::create(0.1f, 1.2f);
    zoom->setTag(kZoomTag);
    ScaleTo* plain = ScaleTo::create(0.1f, 1.2f);
    manager->addAction(plain, node, false);
    manager->addAction(zoom, node, false);

    EXPECT_EQ(manager->getActionByTag(kZoomTag, node), zoom);
    EXPECT_EQ(manager->getActionByTag(kZoomTag, stranger), nullptr);
    manager->removeActionByTag(kZoomTag, stranger);
    manager->removeAction(nullptr);
    // A null action, a null target and a target with no actions are all ignored.
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(stranger);
    EXPECT_EQ(manager->getActionByTag(kZoomTag, node), zoom);

    manager->removeActionByTag(kZoomTag, node);
    EXPECT_EQ(manager->getActionByTag(kZoomTag, node), nullptr);
    EXPECT_EQ(manager->getActionByTag(Action::INVALID_TAG, node), plain);
    manager->removeAllActions();
    // Once every action is removed the manager has let go of the node, and only the pool's
    // reference is left.
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST(ActionManager, DirectorTicksActionsBeforeEveryOtherUpdate)
{
    Director* director = Director::getInstance();
    TestNode* node = TestNode::create();
    float seen = 0.0f;
    int target = 0;
    // A per-frame callback at priority -1000 reads the scale; the address of target is only a key
    // for unscheduling it.
    director->getScheduler()->schedulePerFrame([&](float) { seen = node->getScaleX(); }, &target, -1000, false);
    director->getActionManager()->addAction(ScaleTo::create(1.0f, 2.0f), node, false);
    director->getScheduler()->update(0.0f);
    director->getScheduler()->update(0.5f);
    // In the update of 0.5 s the callback already sees 1.5, so the actions were stepped before it
    // ran.
    EXPECT_FLOAT_EQ(seen, 1.5f);
    director->getScheduler()->unscheduleUpdate(&target);
    director->getActionManager()->removeAllActions();
}
