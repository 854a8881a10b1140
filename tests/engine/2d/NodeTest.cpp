/*
 * Unit tests for the base scene-graph node: defaults, retained scheduler and action manager,
 * transform setters and their dirty flags, child order and lookup, enter, exit and cleanup order,
 * pattern enumeration, colour and opacity cascades, actions, scheduled updates, components, user
 * object and camera mask. TestNode exposes the protected dirty flags, and it and TestComponent
 * write each lifecycle call into a shared journal as name:event. Tests compare that journal to
 * check the exact order of calls across node, hooks, components and children.
 */
#include "engine/2d/Component.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScaleTo.h"
#include "engine/base/Scheduler.h"
#include "tests/support/DrainPoolAtExit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::DrainPoolAtExit;
using engine::testing::LogCapture;

namespace {

using Journal = std::vector<std::string>;

// A plain node that can be created in tests, shows its dirty flags and
// writes its lifecycle calls into a journal.
class TestNode : public Node {
public:
    // Label and journal are set before init, so any hook reached afterwards can already write;
    // with a null journal, note does nothing.
    static TestNode* create(const std::string& label = std::string(), Journal* journal = nullptr)
    {
        auto* node = new TestNode;
        node->_label = label;
        node->_journal = journal;
        node->init();
        node->autorelease();
        return node;
    }

    // Each override writes before calling the base, so the journal shows this node's event ahead
    // of whatever the base triggers next, such as hooks, components and children.
    void onEnter() override
    {
        note("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note("enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Node::cleanup();
    }
    void update(float delta) override
    {
        // Records each delta so tests can check when the scheduler did and did not call update.
        updates.push_back(delta);
        Node::update(delta);
    }

    // Resets every flag so a test can see what one setter marks.
    void clearDirty() { _transformDirty = _inverseDirty = _transformUpdated = _contentSizeDirty = false; }
    // True only when all three transform flags are set, the state a changing setter is expected to
    // leave.
    bool transformDirty() const { return _transformDirty && _inverseDirty && _transformUpdated; }
    // True if any of the three is set; this proves a no-op setter left them all clear.
    bool anyTransformFlag() const { return _transformDirty || _inverseDirty || _transformUpdated; }
    bool contentSizeDirty() const { return _contentSizeDirty; }
    bool usingNormalizedPosition() const { return _usingNormalizedPosition; }

    std::vector<float> updates;

private:
    void note(const char* what)
    {
        if (_journal)
            _journal->push_back(_label + ":" + what);
    }

    std::string _label;
    Journal* _journal = nullptr;
};

// Autoreleases itself in its constructor, so tests can pass new TestComponent straight to
// addComponent; every hook writes name:event, and the journal pointer is used without a check, so
// it must be non-null.
class TestComponent : public Component {
public:
    explicit TestComponent(const std::string& name, Journal* journal)
        : _journal(journal)
    {
        setName(name);
        autorelease();
    }
    void onAdd() override { _journal->push_back(getName() + ":add"); }
    void onRemove() override { _journal->push_back(getName() + ":remove"); }
    void onEnter() override { _journal->push_back(getName() + ":enter"); }
    void onExit() override { _journal->push_back(getName() + ":exit"); }
    void update(float) override { _journal->push_back(getName() + ":update"); }

private:
    Journal* _journal;
};

// Lists names in the current child order; call it after sortAllChildren to see the sorted order.
std::vector<std::string> childNames(const Node* node)
{
    std::vector<std::string> names;
    for (Node* child : node->getChildren())
        names.push_back(child->getName());
    return names;
}

} // namespace

TEST(Node, DefaultNodeDescribesItselfWithTagMinusOne)
{
    TestNode* node = TestNode::create();
    EXPECT_EQ(node->getDescription(), "<Node | Tag = -1");
    EXPECT_EQ(node->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(node->getCameraMask(), 1);
    EXPECT_EQ(node->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(node->getDisplayedOpacity(), 255);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->isRunning());
}

TEST(Node, ConstructionRetainsTheDirectorsSchedulerAndActionManager)
{
    Director* director = Director::getInstance();
    // The counts are read before the node exists, so the +1 checks isolate the node's own retain.
    const uint32_t schedulerCount = director->getScheduler()->getReferenceCount();
    const uint32_t managerCount = director->getActionManager()->getReferenceCount();
    {
        TestNode* node = TestNode::create();
        EXPECT_EQ(node->getScheduler(), director->getScheduler());
        EXPECT_EQ(node->getActionManager(), director->getActionManager());
        EXPECT_EQ(director->getScheduler()->getReferenceCount(), schedulerCount + 1);
        EXPECT_EQ(director->getActionManager()->getReferenceCount(), managerCount + 1);
    }
    // Draining the pool destroys the node, and its release of both managers brings the counts
    // back.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(director->getScheduler()->getReferenceCount(), schedulerCount);
    EXPECT_EQ(director->getActionManager()->getReferenceCount(), managerCount);
}

TEST(Node, ScaleSettersTouchOnlyTheirAxes)
{
    TestNode* node = TestNode::create();
    node->setScale(2.0f, 3.0f);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    // The one-argument form sets z as well, while the two-argument form above left z at 1.
    node->setScale(2.0f);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 2.0f);
    EXPECT_EQ(node->getScaleZ(), 2.0f);
    EXPECT_EQ(node->getScale(), 2.0f);
}

TEST(Node, SettersMarkTheTransformOnlyWhenTheValueChanges)
{
    struct Case {
        const char* name;
        std::function<void(Node*)> same;
        std::function<void(Node*)> different;
    };
    // Each same call must count as no change on a fresh node. The anchor, content-size and
    // normalized-position cases are 1e-8 off zero, yet must leave the flags clear, so those three
    // setters take a difference that small as no change.
    const std::vector<Case> cases = {
        {"scaleX", [](Node* n) { n->setScaleX(1.0f); }, [](Node* n) { n->setScaleX(2.0f); }},
        {"scaleY", [](Node* n) { n->setScaleY(1.0f); }, [](Node* n) { n->setScaleY(2.0f); }},
        {"scaleZ", [](Node* n) { n->setScaleZ(1.0f); }, [](Node* n) { n->setScaleZ(2.0f); }},
        {"scale", [](Node* n) { n->setScale(1.0f); }, [](Node* n) { n->setScale(1.5f); }},
        {"scale2", [](Node* n) { n->setScale(1.0f, 1.0f); }, [](Node* n) { n->setScale(1.0f, 2.0f); }},
        {"position", [](Node* n) { n->setPosition(0.0f, 0.0f); }, [](Node* n) { n->setPosition(1.0f, 0.0f); }},
        {"positionZ", [](Node* n) { n->setPositionZ(0.0f); }, [](Node* n) { n->setPositionZ(3.0f); }},
        {"skewX", [](Node* n) { n->setSkewX(0.0f); }, [](Node* n) { n->setSkewX(10.0f); }},
        {"skewY", [](Node* n) { n->setSkewY(0.0f); }, [](Node* n) { n->setSkewY(10.0f); }},
        {"rotation", [](Node* n) { n->setRotation(0.0f); }, [](Node* n) { n->setRotation(45.0f); }},
        {"rotationSkewX", [](Node* n) { n->setRotationSkewX(0.0f); }, [](Node* n) { n->setRotationSkewX(5.0f); }},
        {"rotationSkewY", [](Node* n) { n->setRotationSkewY(0.0f); }, [](Node* n) { n->setRotationSkewY(5.0f); }},
        {"rotation3D", [](Node* n) { n->setRotation3D(Vec3()); }, [](Node* n) { n->setRotation3D(Vec3(1, 0, 0)); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.0f, 1e-8f)); },
         [](Node* n) { n->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
        {"contentSize", [](Node* n) { n->setContentSize(Size(1e-8f, 0.0f)); },
         [](Node* n) { n->setContentSize(Size(10.0f, 20.0f)); }},
        {"normalizedPosition", [](Node* n) { n->setNormalizedPosition(Vec2(1e-8f, 0.0f)); },
         [](Node* n) { n->setNormalizedPosition(Vec2(0.5f, 0.5f)); }},
        {"ignoreAnchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(false); },
         [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    for (const Case& c : cases) {
        TestNode* node = TestNode::create();
        // Clearing first means any flag seen afterwards was set by the case's own setter.
        node->clearDirty();
        c.same(node);
        EXPECT_FALSE(node->anyTransformFlag()) << c.name;
        c.different(node);
        EXPECT_TRUE(node->transformDirty()) << c.name;
    }
}

TEST(Node, AnchorAndContentSizeGiveTheAnchorInPoints)
{
    TestNode* node = TestNode::create();
    node->setContentSize(Size(100.0f, 50.0f));
    EXPECT_TRUE(node->contentSizeDirty());
    node->setAnchorPoint(Vec2(0.5f, 0.25f));
    // The anchor in points is anchor × size: 0.5 × 100 = 50 and 0.25 × 50 = 12.5; resizing to 10
    // by 10 makes it 5 and 2.5.
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(50.0f, 12.5f));
    node->setContentSize(Size(10.0f, 10.0f));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(5.0f, 2.5f));
}

TEST(Node, AbsolutePositionEndsNormalizedPositioning)
{
    TestNode* node = TestNode::create();
    node->setNormalizedPosition(Vec2(0.5f, 0.5f));
    EXPECT_TRUE(node->usingNormalizedPosition());
    node->setPosition(3.0f, 4.0f);
    EXPECT_FALSE(node->usingNormalizedPosition());
    float x = 0, y = 0;
    node->getPosition(&x, &y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    // setPosition3D sets z too; the 2D getter returns only x and y.
    node->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(node->getPositionZ(), 3.0f);
    EXPECT_EQ(node->getPosition(), Vec2(1.0f, 2.0f));
}

TEST(Node, HidingLeavesTheTransformFlagsAndShowingMarksThem)
{
    TestNode* node = TestNode::create();
    node->clearDirty();
    node->setVisible(false);
    EXPECT_FALSE(node->anyTransformFlag());
    node->setVisible(true);
    EXPECT_TRUE(node->transformDirty());
}

TEST(Node, RotationComparesOnlyTheXSkew)
{
    TestNode* node = TestNode::create();
    node->setRotationSkewX(30.0f);
    node->setRotationSkewY(10.0f);
    node->clearDirty();
    // A rotation of 30 matches the x skew already set, so nothing is marked and the y skew keeps
    // its 10.
    node->setRotation(30.0f);
    EXPECT_FALSE(node->anyTransformFlag());
    EXPECT_EQ(node->getRotationSkewY(), 10.0f);
}

TEST(Node, PlainRotationTurnsTheQuaternionAboutZAndBack)
{
    TestNode* node = TestNode::create();
    node->setRotation(90.0f);
    // A 90 degree turn gives z = −sin 45° and w = cos 45°, both about 0.7071 in size.
    const Quaternion q = node->getRotationQuat();
    // Clockwise on screen: a negative turn about z.
    EXPECT_NEAR(q.z, -0.70710677f, 1e-6f);
    EXPECT_NEAR(q.w, 0.70710677f, 1e-6f);

    TestNode* other = TestNode::create();
    // Setting the quaternion back gives 90 both for the rotation and for the y skew.
    other->setRotationQuat(q);
    EXPECT_NEAR(other->getRotation(), 90.0f, 1e-4f);
    EXPECT_NEAR(other->getRotationSkewY(), 90.0f, 1e-4f);
}

TEST(Node, ChildrenSortByLocalZThenArrival)
{
    TestNode* parent = TestNode::create();
    TestNode* first = TestNode::create();
    TestNode* second = TestNode::create();
    TestNode* back = TestNode::create();
    // Equal z keeps arrival order, first before second; back, at −1, sorts ahead of both.
    parent->addChild(first, 0, "first");
    parent->addChild(second, 0, "second");
    parent->addChild(back, -1, "back");
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"back", "first", "second"}));

    // Reordering first to the same z 0 still moves it behind second, so a reorder counts as a
    // fresh arrival among equal z.
    parent->reorderChild(first, 0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"back", "second", "first"}));

    // Changing the child's own z is enough for the parent's next sort to place it last.
    back->setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"second", "first", "back"}));
    EXPECT_EQ(back->getLocalZOrder(), 5);
}

TEST(Node, ChildAddedToARunningNodeEntersAtOnce)
{
    Journal journal;
    DrainPoolAtExit drain;
    TestNode* parent = TestNode::create("parent", &journal);
    // Only onEnter is called, not onEnterTransitionDidFinish, so a child added now gets enter but
    // not enterDone.
    parent->onEnter();
    journal.clear();

    parent->addChild(TestNode::create("early", &journal));
    EXPECT_EQ(journal, (Journal{"early:enter"}));

    parent->onEnterTransitionDidFinish();
    journal.clear();
    TestNode* late = TestNode::create("late", &journal);
    // Once the parent's transition has finished, a new child gets both calls straight away.
    parent->addChild(late);
    EXPECT_EQ(journal, (Journal{"late:enter", "late:enterDone"}));
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(late->getParent(), parent);

    journal.clear();
    // Removal with cleanup runs exitStart, then exit, then cleanup.
    parent->removeChild(late, true);
    EXPECT_EQ(journal, (Journal{"late:exitStart", "late:exit", "late:cleanup"}));
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->onExit();
}

TEST(Node, EnterAndExitRunHooksComponentsAndChildrenInOrder)
{
    Journal journal;
    DrainPoolAtExit drain;
    TestNode* parent = TestNode::create("parent", &journal);
    parent->addChild(TestNode::create("a", &journal));
    parent->addChild(TestNode::create("b", &journal));
    parent->setOnEnterCallback([&journal] { journal.push_back("hook:enter"); });
    parent->setOnExitCallback([&journal] { journal.push_back("hook:exit"); });
    // The component is added after the children yet runs before them, so the order depends on
    // kind, not on when each was added.
    parent->addComponent(new TestComponent("c", &journal));
    journal.clear();

    parent->onEnter();
    EXPECT_EQ(journal, (Journal{"parent:enter", "hook:enter", "c:enter", "a:enter", "b:enter"}));
    EXPECT_TRUE(parent->isRunning());
    journal.clear();

    parent->onExit();
    EXPECT_EQ(journal, (Journal{"parent:exit", "hook:exit", "c:exit", "a:exit", "b:exit"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST(Node, RemovingAllChildrenExitsAndCleansEach)
{
    Journal journal;
    DrainPoolAtExit drain;
    TestNode* parent = TestNode::create("parent", &journal);
    TestNode* a = TestNode::create("a", &journal);
    // The retain lets a be inspected after it is removed; with cleanup false, the journal below
    // has no cleanup entries.
    a->retain();
    parent->addChild(a);
    parent->addChild(TestNode::create("b", &journal));
    parent->onEnter();
    journal.clear();

    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(journal, (Journal{"a:exitStart", "a:exit", "b:exitStart", "b:exit"}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u); // ours and the pool's
    a->release();
    parent->onExit();
}

TEST(Node, NameLookupComparesHashThenText)
{
    TestNode* parent = TestNode::create();
    TestNode* tagged = TestNode::create();
    TestNode* unnamed = TestNode::create();
    TestNode* named = TestNode::create();
    parent->addChild(tagged, 0, 7);
    EXPECT_EQ(parent->getChildByName(""), nullptr); // a tag gives no name hash

    // An empty std::string name does give a hash, so looking up the empty name finds this node and
    // not the tagged one.
    parent->addChild(unnamed, 0, std::string());
    parent->addChild(named, 0, "robot");
    EXPECT_EQ(parent->getChildByName(""), unnamed);
    EXPECT_EQ(parent->getChildByName("robot"), named);
    // Matching is case-sensitive.
    EXPECT_EQ(parent->getChildByName("Robot"), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), tagged);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);

    parent->removeChildByName("robot");
    parent->removeChildByTag(7);
    // After removal by name and by tag, only unnamed is left.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST(Node, EnumerateChildrenFollowsThePattern)
{
    TestNode* root = TestNode::create();
    TestNode* a = TestNode::create();
    TestNode* weird = TestNode::create();
    root->addChild(a, 0, "a");
    root->addChild(weird, 0, "x-y");
    root->addChild(TestNode::create(), 0, "item");
    a->addChild(TestNode::create(), 0, "b");
    a->addChild(TestNode::create(), 0, "item");
    weird->addChild(TestNode::create(), 0, "b");
    weird->addChild(TestNode::create(), 0, "item");

    // The callback returns true to stop; with stopAfter 0 it never stops, otherwise it stops once
    // that many nodes are found.
    auto collect = [&](const std::string& pattern, int stopAfter = 0) {
        std::vector<const Node*> found;
        root->enumerateChildren(pattern, [&](Node* node) {
            found.push_back(node);
            return stopAfter > 0 && static_cast<int>(found.size()) == stopAfter;
        });
        return found;
    };

    // // searches the whole tree: item under root, under a and under x-y.
    EXPECT_EQ(collect("//item").size(), 3u);
    EXPECT_EQ(collect("//item", 2).size(), 2u);
    // Without // only root's direct children are tried, so one item matches.
    EXPECT_EQ(collect("item").size(), 1u);
    EXPECT_EQ(collect("a/b"), (std::vector<const Node*>{a->getChildByName("b")}));
    // Below alphanumeric names only: "x-y" is not one.
    EXPECT_EQ(collect("b/.."), (std::vector<const Node*>{a->getChildByName("b")}));
    // Names are matched as patterns; among a, x-y and item, only item fits i.*.
    EXPECT_EQ(collect("i.*").size(), 1u);
    EXPECT_EQ(collect(".*/item").size(), 2u);
}

TEST(Node, EnumerateChildrenWithAnInvalidPatternLogsAndMatchesNothing)
{
    TestNode* root = TestNode::create();
    root->addChild(TestNode::create(), 0, "a");
    LogCapture capture;
    int calls = 0;
    // Each pattern is malformed; each must log one line and match nothing, which gives four lines
    // and no calls.
    for (const char* pattern : {"(", "//a[", "a/(", "[b/.."}) {
        root->enumerateChildren(pattern, [&](Node*) {
            ++calls;
            return false;
        });
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(capture.lines().size(), 4u);
}

TEST(Node, OpacityAndColourCascadeToChildren)
{
    TestNode* parent = TestNode::create();
    TestNode* child = TestNode::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // With cascade on, the child displays the parent's 128; its own 128 then multiplies it: 128 ×
    // 128 / 255 ≈ 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeOpacityEnabled(false);
    // With cascade off, the child displays only its own 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 128, 0));
    child->setColor(Color3B(128, 128, 128));
    // Per channel: 255 × 128 / 255 = 128, 128 × 128 / 255 ≈ 64, and 0 stays 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 64, 0));

    // Switching off restores the children but leaves the parent's own displayed colour.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 128));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(255, 128, 0));
}

TEST(Node, GetSceneFindsTheRootScene)
{
    Scene* scene = Scene::create();
    TestNode* middle = TestNode::create();
    TestNode* leaf = TestNode::create();
    scene->addChild(middle);
    middle->addChild(leaf);
    // A scene is not its own scene; a leaf two levels down finds it, while a tree rooted in a
    // plain node has none.
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(leaf->getScene(), scene);

    TestNode* loose = TestNode::create();
    TestNode* below = TestNode::create();
    loose->addChild(below);
    EXPECT_EQ(below->getScene(), nullptr);
}

TEST(Node, ActionsRunPausedUntilTheNodeEnters)
{
    TestNode* node = TestNode::create();
    ActionManager* manager = node->getActionManager();
    // The node has not entered, so the action stays paused and two updates leave the scale at 1.
    node->runAction(ScaleTo::create(1.0f, 2.0f));
    manager->update(0.1f);
    manager->update(0.5f);
    EXPECT_EQ(node->getScaleX(), 1.0f);

    node->onEnter();
    manager->update(0.0f); // first step starts the clock
    manager->update(0.5f);
    // From 1 toward 2 over 1 s, half a second gives 1.5.
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);

    // cleanup stops the action, so a further update leaves 1.5.
    node->cleanup();
    manager->update(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    node->onExit();
}

TEST(Node, ScheduledUpdateFollowsTheRunningState)
{
    TestNode* node = TestNode::create();
    Scheduler* scheduler = node->getScheduler();
    // Scheduled before enter, the update runs only while the node is running.
    node->scheduleUpdate();
    scheduler->update(0.25f);
    EXPECT_TRUE(node->updates.empty());

    node->onEnter();
    scheduler->update(0.25f);
    EXPECT_EQ(node->updates, (std::vector<float>{0.25f}));

    node->onExit();
    scheduler->update(0.25f);
    EXPECT_EQ(node->updates.size(), 1u);

    node->onEnter();
    // cleanup unschedules the update, so even a running node gets no more calls.
    node->cleanup();
    scheduler->update(0.25f);
    EXPECT_EQ(node->updates.size(), 1u);
    node->onExit();
}

TEST(Node, ComponentsAreNamedUniquelyAndTickedByUpdate)
{
    Journal journal;
    DrainPoolAtExit drain;
    TestNode* node = TestNode::create();
    EXPECT_FALSE(node->removeComponent("none"));
    EXPECT_TRUE(node->addComponent(new TestComponent("c", &journal)));
    // A second component with the same name is refused.
    EXPECT_FALSE(node->addComponent(new TestComponent("c", &journal)));
    node->onEnter();
    node->getScheduler()->update(0.1f);
    // add comes at addComponent, enter with the node and update from the scheduler tick.
    EXPECT_EQ(journal, (Journal{"c:add", "c:enter", "c:update"}));

    journal.clear();
    EXPECT_TRUE(node->removeComponent("c"));
    EXPECT_FALSE(node->removeComponent("c"));
    EXPECT_EQ(journal, (Journal{"c:remove"}));

    node->addComponent(new TestComponent("d", &journal));
    // removeAllComponents drops d as well, so the next tick updates nothing; the journal is
    // cleared afterwards because d's remove entry is not checked.
    node->removeAllComponents();
    journal.clear();
    node->getScheduler()->update(0.1f);
    EXPECT_TRUE(journal.empty());
    node->onExit();
}

TEST(Node, UserObjectIsRetainedAndReleased)
{
    TestNode* node = TestNode::create();
    TestNode* object = TestNode::create();
    node->setUserObject(object);
    // The pool's reference plus the node's makes 2; setting the same object again does not retain
    // it twice, and null releases it.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
}

TEST(Node, CameraMaskReachesTheChildrenWhenAsked)
{
    TestNode* parent = TestNode::create();
    TestNode* child = TestNode::create();
    parent->addChild(child);
    // false applies the mask to this node only; the default form also reaches the children.
    parent->setCameraMask(2, false);
    EXPECT_EQ(parent->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 1);
    parent->setCameraMask(4);
    EXPECT_EQ(child->getCameraMask(), 4);
}

TEST(Node, DestroyedParentLeavesItsChildrenWithoutParent)
{
    TestNode* child = TestNode::create();
    child->retain();
    {
        TestNode* parent = TestNode::create();
        parent->addChild(child);
        // Draining destroys the parent, which must clear the child's parent and release it,
        // leaving only the test's own retain.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

TEST(Node, TreeRequestsThatWouldCorruptTheTreeAreRefused)
{
    TestNode* parent = TestNode::create();
    TestNode* other = TestNode::create();
    TestNode* child = TestNode::create();
    other->addChild(child);

    // In debug builds each call must assert with the given message: child already belongs to
    // other, and child is not parent's child for the reorder.
    EXPECT_DEBUG_DEATH(parent->addChild(nullptr), "null child");
    EXPECT_DEBUG_DEATH(parent->addChild(child), "has a parent");
    EXPECT_DEBUG_DEATH(parent->addChild(child, 1, "name"), "has a parent");
    EXPECT_DEBUG_DEATH(parent->reorderChild(child, 3), "not a child");

    // Without assertions the requests are refused (these only run in release builds).
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), other);
    EXPECT_EQ(child->getLocalZOrder(), 0);
}
