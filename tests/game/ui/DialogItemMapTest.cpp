#include "game/ui/DialogItemMap.h"
#include "game/ui/DialogManagerStandIn.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogItemMap, FindsTheNewestItemOfAnId)
{
    DialogItem older;
    DialogItem newer;
    DialogItem other;
    DialogItemMap map;
    map.Insert(20, &other);
    map.Insert(10, &older);
    map.Insert(10, &newer);
    EXPECT_EQ(map.Find(10), &newer);
    EXPECT_EQ(map.Find(20), &other);
    EXPECT_EQ(map.Find(15), nullptr);
    map.Erase(10);
    EXPECT_EQ(map.Find(10), &older);
    map.Erase(10);
    map.Erase(10);
    EXPECT_EQ(map.Find(10), nullptr);
    EXPECT_EQ(map.Find(20), &other);
}

} // namespace
