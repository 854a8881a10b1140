/*
 * Checks the base menu item through a subclass that sets the protected callback directly. The item
 * starts disabled, and activate calls the callback, with a non-null sender, only once it is
 * enabled. selected and unselected flip the selection flag. An enabled item with a null callback
 * must survive activate. The pool is drained at the end because this test has no fixture.
 */
#include "engine/2d/MenuItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A bare item whose callback the test chooses.
class PlainItem : public MenuItem {
public:
    static PlainItem* create(const Callback& callback)
    {
        auto* item = new PlainItem;
        item->_callback = callback;
        item->autorelease();
        return item;
    }
};

} // namespace

TEST(MenuItem, RunsItsCallbackOnlyWhenEnabledAndDescribesItself)
{
    int calls = 0;
    PlainItem* item = PlainItem::create([&](Ref* sender) {
        EXPECT_NE(sender, nullptr);
        ++calls;
    });
    EXPECT_EQ(item->getDescription(), "<MenuItem | tag = -1>");
    EXPECT_FALSE(item->isEnabled());
    item->activate();
    EXPECT_EQ(calls, 0);

    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(calls, 1);
    item->selected();
    EXPECT_TRUE(item->isSelected());
    item->unselected();
    EXPECT_FALSE(item->isSelected());

    PlainItem* silent = PlainItem::create(nullptr);
    silent->setEnabled(true);
    silent->activate();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
