/*
 * Drives a Menu with window input in a 200 x 200 GL test window: cursor moves and mouse button
 * events go into the view, which turns them into touches for the dispatcher and so for the menu.
 * The fixture runs a scene whose menu holds two 80 x 30 label items. It also adds a touch listener
 * that runs after the scene graph and counts every touch that nothing claimed. Each item callback
 * records the item's name, the sender, and the item's scale at the moment of the call. Tests cover
 * hit testing, selection while the pointer moves, the press zoom timed by a fake clock, and object
 * lifetimes when a callback removes its menu or item.
 */
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItemLabel.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/engine/2d/MenuTestNodes.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::Box;
using engine::testing::DirectorGLFixture;
using engine::testing::FakeClock;

namespace {

using Journal = std::vector<std::string>;

// Window points (y down) of the two stacked items of the fixture: 80 x 30
// each, 10 apart, centred on the window's centre.
constexpr double kCentreX = 100.0;
// The two items with 10 between them span 70 points around the centre at 100, so the first item
// runs from 65 to 95 (centre 80) and the second from 105 to 135 (centre 120).
constexpr double kFirstY = 80.0;
constexpr double kSecondY = 120.0;
// The point (10, 10) lies outside both items, which run from x 60 to 140.
constexpr double kOutsideX = 10.0;
constexpr double kOutsideY = 10.0;

// Raises its flag when the last reference goes.
class Watch : public Ref {
public:
    explicit Watch(bool* destroyed)
        : _destroyed(destroyed)
    {
    }
    ~Watch() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

// The node keeps the Watch as its user object and this function gives up its own reference, so the
// flag is raised when the node lets go of the Watch.
void watch(Node* node, bool* destroyed)
{
    auto* watch = new Watch(destroyed);
    node->setUserObject(watch);
    watch->release();
}

// A 200 x 200 window whose running scene holds a menu of two label items
// stacked with a padding of 10, and a touch listener after the scene graph
// that notes the touches nobody claimed.
class MenuGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        director = fixture.director();
        scene = Scene::create();
        first = item("first");
        second = item("second");
        menu = Menu::create({first, second});
        menu->alignItemsVerticallyWithPadding(10.0f);
        scene->addChild(menu);
        director->runWithScene(scene);
        // Draws one frame so the scene is running and the menu's listener is active before any
        // input arrives.
        fixture.drawFrame();

        EventListenerTouchOneByOne* later = EventListenerTouchOneByOne::create();
        later->onTouchBegan = [this](Touch*, Event*) {
            ++unclaimed;
            // Returning false leaves the touch unclaimed; each touch that reaches this listener
            // adds one to the count.
            return false;
        };
        // A fixed priority of 1 makes this listener run after the scene graph listeners, so it
        // sees only the touches the menu did not claim.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(later, 1);
        _later = later;
    }

    void TearDown() override
    {
        // The dispatcher still holds this listener, and its lambda captures this, so it is removed
        // before the fixture goes away.
        if (_later)
            director->getEventDispatcher()->removeEventListener(_later);
    }

    MenuItemLabel* item(const std::string& name)
    {
        return MenuItemLabel::create(Box::create(80.0f, 30.0f), [this, name](Ref* sender) {
            journal.push_back(name);
            senders.push_back(sender);
            // The scale is read inside the callback, which shows whether the press zoom had
            // already been undone when the callback ran.
            scalesInCallback.push_back(static_cast<Node*>(sender)->getScale());
        });
    }

    void press(double x, double y)
    {
        // The cursor is moved before the button event so the press lands at that point.
        fixture.view()->onCursorMove(x, y);
        fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    }
    void moveTo(double x, double y) { fixture.view()->onCursorMove(x, y); }
    void release() { fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0); }
    void click(double x, double y)
    {
        press(x, y);
        release();
    }

    DirectorGLFixture fixture{200, 200};
    Director* director = nullptr;
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemLabel* first = nullptr;
    MenuItemLabel* second = nullptr;
    Journal journal;
    std::vector<Ref*> senders;
    std::vector<float> scalesInCallback;
    int unclaimed = 0;

private:
    EventListener* _later = nullptr;
};

} // namespace

TEST_F(MenuGL, AClickOnTheSecondItemRunsItsCallbackOnce)
{
    click(kCentreX, kSecondY);
    EXPECT_EQ(journal, Journal{"second"});
    EXPECT_EQ(senders, std::vector<Ref*>{second});
    EXPECT_EQ(unclaimed, 0);

    click(kCentreX, kFirstY);
    EXPECT_EQ(journal, (Journal{"second", "first"}));
}

TEST_F(MenuGL, AClickOutsideEveryItemIsNotClaimed)
{
    const struct {
        double x, y;
    } outside[] = {{kOutsideX, kOutsideY}, {kCentreX, 100.0}, {kCentreX - 45.0, kSecondY}, {kCentreX, 140.0}};
    for (const auto& point : outside) {
        unclaimed = 0;
        click(point.x, point.y);
        EXPECT_EQ(unclaimed, 1) << point.x << "," << point.y;
    }
    EXPECT_TRUE(journal.empty());
}

TEST_F(MenuGL, PressingZoomsTheItemToOnePointTwoInATenthOfASecondAndReleaseResetsItAtOnce)
{
    FakeClock clock;
    // Starting from a scale of 2 shows the zoom is relative to the current scale: 2 × 1.2 = 2.4.
    second->setScale(2.0f);
    fixture.drawFrame();

    // y 130 is still inside the second item, whose bottom edge is at 135.
    press(kCentreX, kSecondY + 10.0);
    EXPECT_TRUE(second->isSelected());
    fixture.drawFrame(); // the zoom's first step
    EXPECT_FLOAT_EQ(second->getScale(), 2.0f);
    clock.advanceSeconds(0.05);
    fixture.drawFrame();
    EXPECT_GT(second->getScale(), 2.0f);
    EXPECT_LT(second->getScale(), 2.4f);
    // After 0.1001 s in total the zoom is complete and the scale rests at 2.4.
    clock.advanceSeconds(0.0501);
    fixture.drawFrame();
    EXPECT_FLOAT_EQ(second->getScale(), 2.4f);

    release();
    EXPECT_EQ(journal, Journal{"second"});
    // The callback sees the scale already back at 2.0, so release resets the zoom before the
    // callback runs.
    EXPECT_EQ(scalesInCallback, std::vector<float>{2.0f});
    EXPECT_FLOAT_EQ(second->getScale(), 2.0f);
    EXPECT_FALSE(second->isSelected());
}

TEST_F(MenuGL, MovingOffAnItemUnselectsItAndMovingBackSelectsItAgain)
{
    press(kCentreX, kSecondY);
    moveTo(kOutsideX, kOutsideY);
    EXPECT_FALSE(second->isSelected());
    // A release off the item activates nothing.
    release();
    EXPECT_TRUE(journal.empty());

    press(kCentreX, kSecondY);
    moveTo(kOutsideX, kOutsideY);
    moveTo(kCentreX, kSecondY);
    EXPECT_TRUE(second->isSelected());
    release();
    EXPECT_EQ(journal, Journal{"second"});

    // Onto the other item: it takes over.
    journal.clear();
    press(kCentreX, kSecondY);
    moveTo(kCentreX, kFirstY);
    EXPECT_FALSE(second->isSelected());
    EXPECT_TRUE(first->isSelected());
    release();
    EXPECT_EQ(journal, Journal{"first"});
    EXPECT_EQ(unclaimed, 0);
}

TEST_F(MenuGL, OfOverlappingItemsTheLaterVisibleEnabledOneWins)
{
    const struct {
        bool secondEnabled;
        bool secondVisible;
        const char* expected;
    } cases[] = {
        {true, true, "second"},
        {false, true, "first"},
        {true, false, "first"},
    };
    // With both items at the same position, the one added later wins unless it is hidden or
    // disabled.
    first->setPosition(second->getPosition());
    for (const auto& c : cases) {
        journal.clear();
        second->setEnabled(c.secondEnabled);
        second->setVisible(c.secondVisible);
        click(kCentreX, kSecondY);
        EXPECT_EQ(journal, Journal{c.expected}) << c.secondEnabled << c.secondVisible;
    }
}

TEST_F(MenuGL, AHiddenOrDisabledMenuClaimsNothing)
{
    Node* plain = Box::create(200.0f, 200.0f);
    const struct {
        const char* name;
        void (*change)(Menu*, Scene*, Node*, bool on);
    } cases[] = {
        {"menu disabled", [](Menu* menu, Scene*, Node*, bool on) { menu->setEnabled(!on); }},
        {"menu hidden", [](Menu* menu, Scene*, Node*, bool on) { menu->setVisible(!on); }},
        {"parent hidden",
         [](Menu* menu, Scene* scene, Node* plain, bool on) {
             // Between the scene and the menu, so the menu itself stays visible.
             if (on) {
                 // The menu is retained while it is moved under the hidden parent so removing it
                 // from the scene does not free it.
                 menu->retain();
                 menu->removeFromParentAndCleanup(false);
                 scene->addChild(plain);
                 plain->addChild(menu);
                 menu->release();
                 plain->setVisible(false);
             } else {
                 plain->setVisible(true);
             }
         }},
    };
    for (const auto& c : cases) {
        c.change(menu, scene, plain, true);
        unclaimed = 0;
        click(kCentreX, kSecondY);
        EXPECT_EQ(unclaimed, 1) << c.name;
        EXPECT_TRUE(journal.empty()) << c.name;

        c.change(menu, scene, plain, false);
        click(kCentreX, kSecondY);
        EXPECT_EQ(journal, Journal{"second"}) << c.name;
        journal.clear();
    }
}

TEST_F(MenuGL, ANodeThatIsNoItemIsPassedOverByTheHitTest)
{
    Box* cover = Box::create(200.0f, 200.0f);
    cover->setPosition(-100.0f, -100.0f);
    // The plain node is added with z order 10 so it lies above both items; the hit test still
    // finds the item underneath.
    menu->addChild(cover, 10);
    click(kCentreX, kSecondY);
    EXPECT_EQ(journal, Journal{"second"});

    first->setVisible(false);
    second->setVisible(false);
    click(kCentreX, kSecondY);
    EXPECT_EQ(unclaimed, 1);
}

TEST_F(MenuGL, ACallbackThatRemovesTheMenuDoesNotDestroyItBeforeTheClickIsHandled)
{
    bool menuDestroyed = false;
    watch(menu, &menuDestroyed);
    // Starts as true so the check fails if the callback never runs.
    bool destroyedInCallback = true;
    MenuItemLabel* closer = MenuItemLabel::create(Box::create(200.0f, 30.0f), [&](Ref*) {
        menu->removeFromParent();
        destroyedInCallback = menuDestroyed;
    });
    menu->removeAllChildren();
    menu->addChild(closer);
    // Only the scene holds the menu now.
    PoolManager::getInstance()->getCurrentPool()->clear();

    click(kCentreX, 100.0);
    EXPECT_FALSE(destroyedInCallback);
    EXPECT_TRUE(menuDestroyed);
    EXPECT_EQ(scene->getChildrenCount(), 1u); // the default camera
}

TEST_F(MenuGL, ACallbackThatRemovesItsOwnItemDoesNotDestroyItBeforeTheClickIsHandled)
{
    bool itemDestroyed = false;
    bool destroyedInCallback = true;
    MenuItemLabel* closer = nullptr;
    // closer is declared first so the lambda, which captures by reference, sees the pointer once
    // it is assigned.
    closer = MenuItemLabel::create(Box::create(80.0f, 30.0f), [&](Ref*) {
        menu->removeChild(closer);
        destroyedInCallback = itemDestroyed;
    });
    watch(closer, &itemDestroyed);
    closer->setPosition(second->getPosition());
    menu->removeChild(second);
    menu->addChild(closer);
    PoolManager::getInstance()->getCurrentPool()->clear();

    click(kCentreX, kSecondY);
    EXPECT_FALSE(destroyedInCallback);
    EXPECT_TRUE(itemDestroyed);
    // Only the first item remains in the menu.
    EXPECT_EQ(menu->getChildrenCount(), 1u);
}

TEST_F(MenuGL, LosingTheSelectedItemWhileTrackingActivatesNothing)
{
    const struct {
        const char* name;
        void (*lose)(Menu*, MenuItemLabel*);
    } cases[] = {
        {"removeChild", [](Menu* menu, MenuItemLabel* item) { menu->removeChild(item); }},
        {"removeFromParent", [](Menu*, MenuItemLabel* item) { item->removeFromParent(); }},
        {"removeAllChildren", [](Menu* menu, MenuItemLabel*) { menu->removeAllChildren(); }},
    };
    for (const auto& c : cases) {
        // The new item sits at the menu's origin, which is the window point (100, 100) in the gap
        // between the other items, so only this item is hit.
        MenuItemLabel* doomed = item("doomed");
        menu->addChild(doomed);
        press(kCentreX, 100.0);
        EXPECT_TRUE(doomed->isSelected()) << c.name;
        c.lose(menu, doomed);
        // Clearing the pool frees the removed item before the move and the release, so neither may
        // reach it.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The extra point makes this a real move, so the menu runs its tracking for the lost item.
        moveTo(kCentreX + 1.0, 100.0);
        release();
        EXPECT_TRUE(journal.empty()) << c.name;
    }
}

TEST_F(MenuGL, LeavingTheStageOrACancelledTouchEndsTheTracking)
{
    press(kCentreX, kSecondY);
    menu->retain();
    // Detaching the menu from the stage while a press is in progress unselects the item and ends
    // the tracking; the menu is retained so it can be added back.
    menu->removeFromParentAndCleanup(false);
    EXPECT_FALSE(second->isSelected());
    release();
    scene->addChild(menu);
    menu->release();
    EXPECT_TRUE(journal.empty());

    press(kCentreX, kSecondY);
    intptr_t id = 0;
    float x = static_cast<float>(kCentreX);
    float y = static_cast<float>(kSecondY);
    // Cancelling the touch in progress ends the tracking, so the release that follows activates
    // nothing.
    fixture.view()->handleTouchesCancel(1, &id, &x, &y);
    fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(second->isSelected());
    EXPECT_TRUE(journal.empty());

    // Waiting again: the next click works.
    click(kCentreX, kSecondY);
    EXPECT_EQ(journal, Journal{"second"});
}

TEST_F(MenuGL, ItemsShowingSystemFontLabelsAreClickedAndGreyedThroughThem)
{
    // The update screen's error menu: "Arial" labels stacked 10 apart.
    Label* retry = Label::createWithSystemFont("Retry", "Arial", 20);
    Label* quit = Label::createWithSystemFont("Quit", "Arial", 20);
    first->setLabel(retry);
    second->setLabel(quit);
    // The item takes its content size from its current label.
    EXPECT_EQ(second->getContentSize(), quit->getContentSize());
    menu->alignItemsVerticallyWithPadding(10.0f);
    fixture.drawFrame();

    // The menu's origin is the window's centre; window points run down.
    const Vec2 centre = second->getPosition();
    // Item positions are relative to the menu's origin at the window centre, and window y runs
    // down, so the window point is (100 + x, 100 − y).
    click(kCentreX + centre.x, 100.0 - centre.y);
    EXPECT_EQ(journal, Journal{"second"});
    // One label width to the right of the item's centre is outside the item, so this click adds
    // nothing to the journal.
    click(kCentreX + centre.x + quit->getContentSize().width, 100.0 - centre.y);
    EXPECT_EQ(journal, Journal{"second"});

    first->setEnabled(false);
    // Disabling the item greys its label, and enabling it again restores white.
    EXPECT_EQ(retry->getDisplayedColor(), Color3B(126, 126, 126));
    first->setEnabled(true);
    EXPECT_EQ(retry->getDisplayedColor(), Color3B::WHITE);
}
