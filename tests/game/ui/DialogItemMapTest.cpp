/*
 * Checks three things about DialogItemMap: it keeps several items under one id, Find returns the
 * one inserted last, and Erase removes only the named item's entry.
 */
#include "game/ui/DialogItemMap.h"

#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogItemMap, FindsTheNewestItemOfAnIdAndErasesOnlyTheGivenOne)
{
    DialogManager manager;
    DialogItem older(manager);
    DialogItem newer(manager);
    DialogItem other(manager);
    DialogItemMap map;
    map.Insert(20, &other);
    map.Insert(10, &older);
    map.Insert(10, &newer);
    EXPECT_EQ(map.Find(10), &newer);
    EXPECT_EQ(map.Find(20), &other);
    EXPECT_EQ(map.Find(15), nullptr);
    // Erasing an item that holds no entry of the id changes nothing.
    map.Erase(10, &other);
    EXPECT_EQ(map.Find(10), &newer);
    // Erasing the newest entry of id 10 uncovers the older one under it.
    map.Erase(10, &newer);
    EXPECT_EQ(map.Find(10), &older);
    map.Erase(10, &older);
    EXPECT_EQ(map.Find(10), nullptr);
    EXPECT_EQ(map.Find(20), &other);
}

} // namespace
