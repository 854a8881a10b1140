/*
 * Tests the menu layer: the defaults of a new menu, three create forms and the z order they give
 * items, and vertical alignment with padding. Items are label items over Box nodes, so only their
 * height and scale matter to layout. The fixture drains the autorelease pool after each test,
 * because menus, items and boxes are all autoreleased.
 */
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItemLabel.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "tests/engine/2d/MenuTestNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::Box;

namespace {

// The width is fixed at 50; the height is the only thing the alignment tests vary.
MenuItemLabel* item(float height = 30.0f)
{
    return MenuItemLabel::create(Box::create(50.0f, height), nullptr);
}

std::vector<Node*> children(Menu* menu)
{
    // Copies the children into a std::vector so a whole order can be compared in one EXPECT_EQ.
    return std::vector<Node*>(menu->getChildren().begin(), menu->getChildren().end());
}

class MenuTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace

TEST_F(MenuTest, ANewMenuCoversTheWindowAroundItsOriginAndDescribesItself)
{
    Menu* menu = Menu::create();
    ASSERT_NE(menu, nullptr);
    // The window size comes from the director singleton; the menu takes it as its content size and
    // sits at its centre, with the anchor ignored for positioning.
    const Size winSize = Director::getInstance()->getWinSize();
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(menu->getContentSize(), winSize);
    EXPECT_EQ(menu->getPosition(), Vec2(winSize.width / 2, winSize.height / 2));
    EXPECT_TRUE(menu->isCascadeColorEnabled());
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    EXPECT_EQ(menu->getChildrenCount(), 0u);
    // The layer's own touch listener is not the menu's.
    EXPECT_FALSE(menu->isTouchEnabled());
}

TEST_F(MenuTest, EveryFormOfCreateAddsTheItemsInOrderAtTheirIndexAsZ)
{
    MenuItemLabel* a = item();
    MenuItemLabel* b = item();
    MenuItemLabel* c = item();
    Vector<MenuItem*> items{a, b, c};
    const std::vector<std::pair<const char*, std::function<Menu*()>>> forms = {
        {"null-terminated", [&] { return Menu::create(a, b, c, nullptr); }},
        {"initializer list", [&] { return Menu::create({a, b, c}); }},
        {"array", [&] { return Menu::createWithArray(items); }},
    };
    // The same three items go into each menu in turn, so removeAllChildren at the end of each pass
    // frees them for the next form; without it NodeTest shows adding a child that already has a
    // parent is refused.
    for (const auto& [name, make] : forms) {
        Menu* menu = make();
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(children(menu), (std::vector<Node*>{a, b, c})) << name;
        EXPECT_EQ(a->getLocalZOrder(), 0) << name;
        EXPECT_EQ(b->getLocalZOrder(), 1) << name;
        EXPECT_EQ(c->getLocalZOrder(), 2) << name;
        menu->removeAllChildren();
    }

    // The null-terminated list ends at its first null.
    const std::vector<std::pair<Menu*, size_t>> counted = {
        {Menu::create(), 0},
        {Menu::create(nullptr), 0},
        {Menu::create({}), 0},
        {Menu::create(a, nullptr, b, nullptr), 1},
    };
    // create(a, nullptr, b, nullptr) gives one child, because b comes after the first null and is
    // never read.
    for (const auto& [menu, count] : counted) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getChildrenCount(), count);
    }
}

TEST_F(MenuTest, AlignsItemsVerticallyCentredOnItsOriginFirstOnTop)
{
    const struct {
        std::vector<float> heights;
        std::vector<float> scalesY;
        float gap;
        std::vector<float> expectedY;
    } cases[] = {
        {{30, 30, 30}, {1, 1, 1}, 10, {40, 0, -40}},
        {{30, 30, 30}, {1, 2, 1}, 10, {55, 0, -55}},
        {{20, 40}, {1, 1}, 0, {20, -10}},
        {{30}, {1}, 5, {0}},
    };
    // Items stack downward, centred on 0, over a total of scaled heights plus gaps. Three 30-high
    // items with gap 10 give 110, so the first centre is 55 − 15 = 40, then 0, then −40. With the
    // middle one scaled ×2 the total is 30 + 60 + 30 + 20 = 140, and the first centre is 70 − 15 =
    // 55.
    for (const auto& c : cases) {
        Menu* menu = Menu::create();
        for (size_t i = 0; i < c.heights.size(); ++i) {
            MenuItemLabel* it = item(c.heights[i]);
            it->setScaleY(c.scalesY[i]);
            // Each item starts away from the origin, so the expected x of 0 shows that alignment
            // sets both coordinates.
            it->setPosition(7.0f, 7.0f);
            menu->addChild(it);
        }
        menu->alignItemsVerticallyWithPadding(c.gap);
        for (size_t i = 0; i < c.expectedY.size(); ++i) {
            EXPECT_EQ(menu->getChildren().at(i)->getPosition(), Vec2(0.0f, c.expectedY[i]))
                << c.heights.size() << " items, item " << i;
        }
    }
}

TEST_F(MenuTest, AlignmentStacksEveryChildNotOnlyItems)
{
    Menu* menu = Menu::create(item(), nullptr);
    // A Box is not a menu item, yet alignment places it too: 30 + 30 + 10 = 70, so the centres are
    // 35 − 15 = 20 and 20 − 15 − 10 − 15 = −20.
    menu->addChild(Box::create(10.0f, 30.0f));
    menu->alignItemsVerticallyWithPadding(10.0f);
    EXPECT_EQ(menu->getChildren().at(0)->getPosition(), Vec2(0.0f, 20.0f));
    EXPECT_EQ(menu->getChildren().at(1)->getPosition(), Vec2(0.0f, -20.0f));
}
