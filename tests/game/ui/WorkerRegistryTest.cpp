#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/WorkerRegistry.h"

#include <gtest/gtest.h>

TEST(WorkerRegistry, HoldsEveryNameOfTheProgram)
{
    WorkerRegistry registry;
    registry.Register();
    EXPECT_EQ(registry.Count(WorkerRegistry::kEventWorker), 59u);
    EXPECT_EQ(registry.Count(WorkerRegistry::kLoopWorker), 0u);
    EXPECT_EQ(registry.Count(WorkerRegistry::kShowWorker), 6u);
    ASSERT_NE(registry.FindWorker("Menu_ResearchSlotItem"), nullptr);
    EXPECT_EQ(registry.FindWorker("Menu_ResearchSlotItem"), registry.FindWorker("Menu_CraftSlotItem"));
    EXPECT_NE(registry.FindWorker("Menu_Login"), registry.FindWorker("Menu_Main"));
    for (const char* name : {"Image_DragItem", "ToolTipsRobotFunction", "Menu_Game", "Edit_Chat", "Menu_ChatOption"})
        EXPECT_NE(registry.FindWorker(name), nullptr) << name;
    for (const char* name : {"ButtonDefaultShow", "ImageDefaultWorkShow", "Item_MapView_Show", "Menu_Login_Show"})
        EXPECT_NE(registry.FindShowWorker(name), nullptr) << name;
    // Kinds are apart, names exact.
    EXPECT_EQ(registry.FindShowWorker("Menu_Game"), nullptr);
    EXPECT_EQ(registry.FindWorker("ButtonDefaultShow"), nullptr);
    EXPECT_EQ(registry.FindWorker("menu_game"), nullptr);
}

TEST(WorkerRegistry, AStubScreenPassesEveryEventToTheDefaultWorker)
{
    DialogManager manager;
    DialogItem parent(manager);
    parent.id = 10;
    DialogItem child(manager);
    child.id = 11;
    child.parentId = 10;
    manager.GetItemMap().Insert(10, &parent);
    manager.GetItemMap().Insert(11, &child);
    static std::vector<uint32_t> s_heard;
    s_heard.clear();
    parent.worker = [](DialogItem*, uint32_t event, intptr_t a, intptr_t) -> int32_t {
        s_heard.push_back(event);
        return static_cast<int32_t>(a);
    };
    child.worker = manager.GetWorkers().FindWorker("Menu_Poll");
    EXPECT_EQ(child.Call(kEventWheelBack, 1, 0), 1);
    EXPECT_EQ(child.Call(kEventLeftDown, 0, 0), kEventLeftDown);
    EXPECT_EQ(child.Call(kEventRefresh, 0, 0), -1);
    EXPECT_EQ(s_heard, (std::vector<uint32_t>{kEventWheelBack, kEventReport}));
    manager.GetItemMap().Erase(11, &child);
    manager.GetItemMap().Erase(10, &parent);
}
