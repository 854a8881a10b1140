/*
 * Tests the registry of named dialog workers: the program's full set of names and their counts,
 * how a stub screen worker passes events on, a registry with no screen set installed, and how long
 * a screen set's state lives compared with a manager's dialogs. ScreenSetSwap installs a screen
 * set for one test and puts the previous one back when it is destroyed. RecordingScreens logs when
 * its workers are registered, and when its state is made and freed.
 */
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/ScreenSet.h"
#include "game/ui/WorkerRegistry.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Installs a set of screens for one test and puts back the program's.
class ScreenSetSwap {
public:
    // The installed set is saved before the new one goes in, so the destructor can restore it even
    // when the new one is null.
    explicit ScreenSetSwap(ScreenSet* screens)
        : _saved(&GetScreenSet())
    {
        InstallScreenSet(screens);
    }
    ~ScreenSetSwap() { InstallScreenSet(_saved); }

private:
    ScreenSet* _saved;
};

// Screens with one worker, whose state tells when it is made and freed.
class RecordingScreens final : public ScreenSet {
public:
    class Kept final : public State {
    public:
        Kept(RecordingScreens& owner, DialogManager& manager)
            : _owner(owner)
            , _manager(manager)
        {
        }
        // Logs the manager's item count when the state is destroyed; the last test expects 0,
        // which shows the dialogs went before the state did.
        ~Kept() override
        {
            _owner.log.push_back("state freed with " + std::to_string(_manager.GetItemMap().Size()) + " items left");
        }

    private:
        RecordingScreens& _owner;
        DialogManager& _manager;
    };

    // Logs "workers" and binds the name "Recorded" to the fixture's recording worker.
    void RegisterWorkers(WorkerRegistry& registry) override
    {
        log.push_back("workers");
        registry.Add("Recorded", game::testing::RecordingWorker);
    }
    // The state keeps references to this set and to the manager, so both must outlive it.
    std::unique_ptr<State> CreateState(DialogManager& manager) override
    {
        log.push_back("state made");
        return std::make_unique<Kept>(*this, manager);
    }

    std::vector<std::string> log;
};

} // namespace

TEST(WorkerRegistry, HoldsEveryNameOfTheProgram)
{
    WorkerRegistry registry;
    registry.Register();
    // With the program's screen set installed, Register gives 59 event workers, no loop workers
    // and 6 show workers.
    EXPECT_EQ(registry.Count(WorkerRegistry::kEventWorker), 59u);
    EXPECT_EQ(registry.Count(WorkerRegistry::kLoopWorker), 0u);
    EXPECT_EQ(registry.Count(WorkerRegistry::kShowWorker), 6u);
    ASSERT_NE(registry.FindWorker("Menu_ResearchSlotItem"), nullptr);
    // Two names can resolve to one function.
    EXPECT_EQ(registry.FindWorker("Menu_ResearchSlotItem"), registry.FindWorker("Menu_CraftSlotItem"));
    EXPECT_NE(registry.FindWorker("Menu_Login"), registry.FindWorker("Menu_Main"));
    for (const char* name : {"Image_DragItem", "ToolTipsRobotFunction", "Menu_Game", "Edit_Chat", "Menu_ChatOption"})
        EXPECT_NE(registry.FindWorker(name), nullptr) << name;
    for (const char* name : {"ButtonDefaultShow", "ImageDefaultWorkShow", "Item_MapView_Show", "Menu_Login_Show"})
        EXPECT_NE(registry.FindShowWorker(name), nullptr) << name;
    // Kinds are apart, names exact.
    EXPECT_EQ(registry.FindShowWorker("Menu_Game"), nullptr);
    EXPECT_EQ(registry.FindWorker("ButtonDefaultShow"), nullptr);
    // Names are matched with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(registry.FindWorker("menu_game"), nullptr);
}

TEST(WorkerRegistry, AStubScreenPassesEveryEventToTheDefaultWorker)
{
    // The items are built by hand and put straight into the item map, with no layout loaded, so
    // that the child can find its parent by parentId.
    DialogManager manager;
    DialogItem parent(manager);
    parent.id = 10;
    DialogItem child(manager);
    child.id = 11;
    child.parentId = 10;
    manager.GetItemMap().Insert(10, &parent);
    manager.GetItemMap().Insert(11, &child);
    // Static, so that the captureless lambda can still record into it; that lambda converts to the
    // worker function pointer.
    static std::vector<uint32_t> s_heard;
    s_heard.clear();
    parent.worker = [](DialogItem*, uint32_t event, intptr_t a, intptr_t) -> int32_t {
        s_heard.push_back(event);
        return static_cast<int32_t>(a);
    };
    child.worker = manager.GetWorkers().FindWorker("Menu_Poll");
    // The wheel event reaches the parent and comes back with the parent's result (a = 1). The left
    // press returns its own event code, and the refresh returns -1. The parent hears only the
    // wheel event and one report.
    EXPECT_EQ(child.Call(kEventWheelBack, 1, 0), 1);
    EXPECT_EQ(child.Call(kEventLeftDown, 0, 0), kEventLeftDown);
    EXPECT_EQ(child.Call(kEventRefresh, 0, 0), -1);
    EXPECT_EQ(s_heard, (std::vector<uint32_t>{kEventWheelBack, kEventReport}));
    // Erased before the stack items are destroyed, so the map keeps no pointer to them.
    manager.GetItemMap().Erase(11, &child);
    manager.GetItemMap().Erase(10, &parent);
}

TEST(WorkerRegistry, WithoutScreensHoldsTheFrameworksOwnAndTheManagerRuns)
{
    // With no screen set installed, only the framework's own workers remain: one event worker and
    // two show workers.
    ScreenSetSwap none(nullptr);
    WorkerRegistry registry;
    registry.Register();
    EXPECT_EQ(registry.Count(WorkerRegistry::kEventWorker), 1u);
    EXPECT_EQ(registry.Count(WorkerRegistry::kShowWorker), 2u);
    EXPECT_EQ(registry.FindWorker("Menu_Game"), nullptr);

    game::testing::UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Menu_Game"/>)");
    ASSERT_TRUE(ui.Load());
    // The manager's own registry lacks the screen's worker as well.
    EXPECT_EQ(ui.manager.GetWorkers().FindWorker("Menu_Game"), nullptr);
    // A layout naming a screen's worker still opens, without it.
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    EXPECT_NE(ui.Item(1000), nullptr);
}

TEST(WorkerRegistry, TheScreensStateLivesAsLongAsTheManagerAndOutlivesItsDialogs)
{
    RecordingScreens screens;
    // Declared before the swap, so the set outlives its installation until the previous set is put
    // back.
    ScreenSetSwap installed(&screens);
    {
        game::testing::UiFixture ui;
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Recorded"><Item/></Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
        EXPECT_EQ(ui.Item(1000)->worker, &game::testing::RecordingWorker);
        // Loading and opening register the workers once and make the state once, in that order.
        EXPECT_EQ(screens.log, (std::vector<std::string>{"workers", "state made"}));
    }
    // Leaving the block destroys the fixture: DestroyAll removes the dialogs, then the manager
    // goes, and the state is freed last with no items left.
    EXPECT_EQ(screens.log, (std::vector<std::string>{"workers", "state made", "state freed with 0 items left"}));
}
