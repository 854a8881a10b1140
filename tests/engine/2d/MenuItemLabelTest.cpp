/*
 * Tests a menu item that wraps a label node: bare construction against initWithLabel, swapping the
 * label, the grey shown while disabled, the zoom run while pressed and the reset on activate. A
 * fixture runs a fresh scene on the director singleton for each test and ends it in TearDown.
 * Items are added to that scene, so they are running, and their actions advance only when tick
 * drives the scheduler. The zoom checks tick zero seconds before the span they measure.
 */
#include "engine/2d/MenuItemLabel.h"
#include "engine/2d/Scene.h"
#include "engine/base/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScaleTo.h"
#include "engine/base/Scheduler.h"
#include "tests/engine/2d/MenuTestNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::Box;

namespace {

using Journal = std::vector<std::string>;

// Items live in a running scene, so their actions run on the director's ticks.
class MenuItemLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setNextScene is called right after runWithScene so the scene is running before a test
        // adds items; NodeTest shows that actions on a node that has not entered stay paused.
        director = Director::getInstance();
        scene = Scene::create();
        director->runWithScene(scene);
        director->setNextScene();
    }

    void TearDown() override
    {
        // end followed by one mainLoop pass lets the director take down its scene before the pool
        // is drained, so objects autoreleased in the test do not outlive it.
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Every test item gets a 40 by 20 Box as its label and joins the running scene; the callback
    // defaults to none.
    MenuItemLabel* item(const MenuItem::Callback& callback = nullptr)
    {
        MenuItemLabel* created = MenuItemLabel::create(Box::create(40.0f, 20.0f), callback);
        scene->addChild(created);
        return created;
    }

    // Drives the director's scheduler directly by the given seconds; this is the only way the
    // queued zoom actions advance in these tests.
    void tick(float seconds) { director->getScheduler()->update(seconds); }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(MenuItemLabelTest, ConstructedBareAndMadeWorkingByInitWithLabel)
{
    // A default-constructed item is disabled and has no label until initWithLabel, and it
    // describes itself as a plain MenuItem.
    auto* item = new MenuItemLabel;
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getLabel(), nullptr);
    EXPECT_EQ(item->getDescription(), "<MenuItem | tag = -1>");

    Box* label = Box::create(40.0f, 20.0f);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The test expects init to take the label's size and anchor point, and to reset the label's
    // own anchor to zero so the label fills the item from its origin.
    EXPECT_TRUE(item->initWithLabel(label, nullptr));
    // autorelease comes after init and hands the item, made with new, to the pool that TearDown
    // drains.
    item->autorelease();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(item->getContentSize(), Size(40.0f, 20.0f));
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(item->isCascadeColorEnabled());
    EXPECT_TRUE(item->isCascadeOpacityEnabled());
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
}

TEST_F(MenuItemLabelTest, ANewLabelIsAddedBeforeTheOldOneIsRemovedWithCleanup)
{
    MenuItemLabel* it = item();
    Journal journal;
    Node* old = it->getLabel();
    // The retain keeps the old label alive after setLabel removes it, so its parent and its
    // actions can still be checked; the release below balances it.
    old->retain();
    old->setOnExitCallback([&] { journal.push_back("old exits"); });
    // The tagged action lets the test prove the old label was cleaned up: after the swap the
    // action manager no longer holds it.
    old->runAction(ScaleTo::create(1.0f, 3.0f))->setTag(5);
    Box* label = Box::create(60.0f, 25.0f);
    label->setOnEnterCallback([&] { journal.push_back("new enters"); });

    it->setLabel(label);
    // The new label enters before the old one exits, so the replacement is added before the old
    // label is removed.
    EXPECT_EQ(journal, (Journal{"new enters", "old exits"}));
    EXPECT_EQ(it->getLabel(), label);
    EXPECT_EQ(it->getChildrenCount(), 1u);
    EXPECT_EQ(it->getContentSize(), Size(60.0f, 25.0f));
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(director->getActionManager()->getActionByTag(5, old), nullptr);
    old->release();

    // The label it already shows stays.
    it->setLabel(label);
    EXPECT_EQ(it->getLabel(), label);
    EXPECT_EQ(label->getParent(), it);

    // No label: the old one goes, the size stays.
    it->setLabel(nullptr);
    EXPECT_EQ(it->getLabel(), nullptr);
    EXPECT_EQ(it->getChildrenCount(), 0u);
    // The content size keeps the 60 by 25 of the last label, because a null label gives no size to
    // copy.
    EXPECT_EQ(it->getContentSize(), Size(60.0f, 25.0f));
}

TEST_F(MenuItemLabelTest, DisabledItShowsGreyAndReEnabledTheColourItHad)
{
    const Color3B own(200, 100, 50);
    // This is the colour shown while disabled; the item keeps its own colour aside and puts it
    // back when enabled again.
    const Color3B grey(126, 126, 126);
    int calls = 0;
    MenuItemLabel* it = item([&](Ref*) { ++calls; });
    it->setColor(own);

    it->setEnabled(false);
    EXPECT_EQ(it->getColor(), grey);
    EXPECT_EQ(it->getLabel()->getDisplayedColor(), grey);
    // Disabled twice: the grey is not taken for its own colour.
    it->setEnabled(false);
    // While disabled, neither call has effect: there is no selection, no action under
    // ZOOM_ACTION_TAG and no callback.
    it->selected();
    it->activate();
    EXPECT_FALSE(it->isSelected());
    EXPECT_EQ(director->getActionManager()->getActionByTag(MenuItemLabel::ZOOM_ACTION_TAG, it), nullptr);
    EXPECT_EQ(calls, 0);

    it->setEnabled(true);
    // The item gets own back, not grey, which shows the second setEnabled(false) did not overwrite
    // the kept colour.
    EXPECT_EQ(it->getColor(), own);
    EXPECT_EQ(it->getLabel()->getDisplayedColor(), own);
    it->activate();
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuItemLabelTest, PressingZoomsToOnePointTwoTimesItsScaleInATenthOfASecond)
{
    MenuItemLabel* it = item();
    // The zoom is relative to the scale at the press: 2.0 × 1.2 gives a target of 2.4.
    it->setScale(2.0f);

    it->selected();
    EXPECT_TRUE(it->isSelected());
    tick(0.0f); // the first step starts the zoom
    EXPECT_FLOAT_EQ(it->getScale(), 2.0f);
    // Halfway through the 0.1 s zoom the scale is midway: 2.0 + 0.5 × 0.4 = 2.2.
    tick(0.05f);
    EXPECT_NEAR(it->getScale(), 2.2f, 1e-4f);
    // 0.05 + 0.0501 passes 0.1 s, so the zoom ends at its target of 2.4.
    tick(0.0501f);
    EXPECT_FLOAT_EQ(it->getScale(), 2.4f);

    it->unselected();
    EXPECT_FALSE(it->isSelected());
    // unselected zooms back to the scale kept at the press, 2.0; it also needs a start tick, and
    // 0.11 s is past its end.
    tick(0.0f);
    tick(0.11f);
    EXPECT_FLOAT_EQ(it->getScale(), 2.0f);
}

TEST_F(MenuItemLabelTest, APressDuringTheZoomBackKeepsTheScaleItStartedFrom)
{
    MenuItemLabel* it = item();
    it->selected();
    tick(0.0f);
    tick(0.11f);
    it->unselected();
    tick(0.0f);
    tick(0.05f);
    // The zoom back is only partway here, so the scale is above 1; the next press must not take
    // this in-between scale as its base.
    ASSERT_GT(it->getScale(), 1.0f);

    it->selected();
    tick(0.0f);
    tick(0.11f);
    // 1.0 × 1.2 = 1.2, so the base is still the scale kept from the first press and not the
    // partial one.
    EXPECT_FLOAT_EQ(it->getScale(), 1.2f);
    it->unselected();
    tick(0.0f);
    tick(0.11f);
    EXPECT_FLOAT_EQ(it->getScale(), 1.0f);
}

TEST_F(MenuItemLabelTest, ActivatingResetsTheScaleAtOnceAndThenRunsTheCallback)
{
    std::vector<Ref*> senders;
    std::vector<float> scales;
    MenuItemLabel* it = nullptr;
    it = item([&](Ref* sender) {
        senders.push_back(sender);
        // The scale seen inside the callback shows that the reset happens before the callback
        // runs.
        scales.push_back(it->getScale());
    });
    it->selected();
    tick(0.0f);
    tick(0.05f);

    // activate comes mid-zoom: the callback must see 1.0, and the next tick must leave 1.0, so the
    // zoom action was stopped and not merely overwritten once.
    it->activate();
    EXPECT_EQ(senders, std::vector<Ref*>{it});
    EXPECT_EQ(scales, std::vector<float>{1.0f});
    tick(0.05f);
    EXPECT_FLOAT_EQ(it->getScale(), 1.0f);
}
