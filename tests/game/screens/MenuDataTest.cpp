/*
 * Checks the screen data objects that a DialogManager creates: building the first manager
 * publishes process-wide instance pointers and fills the game screen's set of sub-screen pointers,
 * and destroying it clears them again. The later tests load layouts through UiFixture and call
 * each screen's Data::Init. Init reads the DialogData element's animations on the first call only,
 * and it still succeeds when that element is absent or the dialog is not declared.
 */
#include "game/screens/MenuData.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataInvCargoMain.h"
#include "game/screens/MenuDataLogin.h"
#include "game/screens/MenuDataParamsHeroMain.h"
#include "game/screens/MenuDataSet.h"
#include "game/ui/DialogInfo.h"

#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::testing::UiFixture;

// The DialogData here holds one command frame, two action frames and three zone frames, and the
// frame counts checked in AScreenReadsItsDialogDataOnce come from this layout.
const char* const kGameLayout = R"(<Game Id="2000" Rect="All"/>
<DialogData>
  <AnimationCommands><Frames><Frame Name="In"><Point MinX="1" MaxX="1" MinY="0" MaxY="0"/></Frame></Frames></AnimationCommands>
  <AnimationAction><Frames><Frame Name="A"/><Frame Name="B"/></Frames></AnimationAction>
  <AnimationZones><Frames><Frame Name="Z"/><Frame Name="Y"/><Frame Name="X"/></Frames></AnimationZones>
</DialogData>)";

// The set's entries in their order, as untyped pointers.
std::vector<const void*> setEntries(const DlgWrk::MenuDataSet& set)
{
    // The fields are listed by hand, so a new set member must be added here and to the count of 19
    // checked below.
    return {set.paramsRobot, set.paramsHero, set.quests, set.getQuest, set.craft, set.research, set.color,
            set.location, set.historyChat, set.invContainer, set.invCargo, set.invInst, set.repair, set.restore,
            set.upgradeRobot, set.poll, set.premiumAccount, set.entityOption, set.chatOption};
}

TEST(MenuData, TheDialogManagerMakesAndFreesEveryScreenObject)
{
    // The instance pointers are process-wide, so this test needs no DialogManager to be alive when
    // it starts.
    ASSERT_EQ(DlgWrk::MenuDataGameMainInstance, nullptr);
    {
        DialogManager manager;
        DlgWrk::MenuDataGameMain* game = DlgWrk::MenuDataGameMainInstance;
        ASSERT_NE(game, nullptr);
        // The published game object points back at the manager that created it.
        EXPECT_EQ(game->manager, &manager);
        EXPECT_EQ(game->gameDialog, nullptr);
        EXPECT_TRUE(game->clanAcceptCommand.empty());
        ASSERT_NE(DlgWrk::MenuDataLoginInstance, nullptr);
        EXPECT_FALSE(DlgWrk::MenuDataLoginInstance->connected);
        const std::vector<const void*> entries = setEntries(game->set);
        ASSERT_EQ(entries.size(), 19u);
        for (const void* entry : entries)
            EXPECT_NE(entry, nullptr);
        // The set holds the same objects that the global instance pointers publish, not separate
        // ones.
        EXPECT_EQ(game->set.invCargo, DlgWrk::MenuDataInvCargoMainInstance);
        EXPECT_EQ(game->set.paramsHero, DlgWrk::MenuDataParamsHeroMainInstance);
        // Building the manager only creates the objects, and dialog data stays unread until Init
        // is called.
        EXPECT_FALSE(game->set.invCargo->data.IsInitialised());
        EXPECT_EQ(game->set.invCargo->panel.page, 0);

        // A second manager (a tool beside the client) keeps its own objects
        // and leaves the published ones alone.
        auto second = std::make_unique<DialogManager>();
        EXPECT_EQ(DlgWrk::MenuDataGameMainInstance, game);
        second.reset();
        EXPECT_EQ(DlgWrk::MenuDataGameMainInstance, game);
        EXPECT_NE(DlgWrk::MenuDataInvCargoMainInstance, nullptr);
    }
    // Leaving the scope destroys the first manager, which resets each of these instance pointers
    // to null.
    EXPECT_EQ(DlgWrk::MenuDataGameMainInstance, nullptr);
    EXPECT_EQ(DlgWrk::MenuDataLoginInstance, nullptr);
    EXPECT_EQ(DlgWrk::MenuDataInvCargoMainInstance, nullptr);
    EXPECT_EQ(DlgWrk::MenuDataParamsHeroMainInstance, nullptr);
}

TEST(MenuData, AScreenReadsItsDialogDataOnce)
{
    UiFixture ui;
    ui.Declare("Game", 2000, kGameLayout);
    ASSERT_TRUE(ui.Load());
    DlgWrk::MenuDataGameMain::Data& data = DlgWrk::MenuDataGameMainInstance->data;

    // The first Init parses the cached DialogData element into the three animations and sets
    // chatChannel, which comes out as 2 for this layout.
    EXPECT_TRUE(data.Init(ui.manager));
    EXPECT_TRUE(data.IsInitialised());
    EXPECT_EQ(data.commands.frames.size(), 1u);
    EXPECT_EQ(data.action.frames.size(), 2u);
    for (const DialogAnimation& zone : data.zones)
        EXPECT_EQ(zone.frames.size(), 3u);
    EXPECT_EQ(data.chatChannel, 2);
    EXPECT_NE(data.commands.FindCallback("Menu_Game_Animation"), nullptr);

    // A second opening reads nothing: the cached element may even be gone.
    DialogInfo* info = ui.manager.GetDialogInfo("Game");
    ASSERT_NE(info->dataElement, nullptr);
    // Clearing the element and changing chatChannel lets the second Init show that it neither
    // rereads nor resets the data.
    info->dataElement = nullptr;
    data.chatChannel = 5;
    EXPECT_TRUE(data.Init(ui.manager));
    EXPECT_EQ(info->dataElement, nullptr);
    EXPECT_EQ(data.chatChannel, 5);
    EXPECT_EQ(data.action.frames.size(), 2u);
}

TEST(MenuData, ALayoutWithoutDialogDataLeavesTheAnimationsEmpty)
{
    UiFixture ui;
    ui.Declare("ParamsHero", 3000, R"(<ParamsHero Id="3000" Rect="All"/>)");
    ASSERT_TRUE(ui.Load());
    DlgWrk::MenuDataParamsHeroMain::Data& data = DlgWrk::MenuDataParamsHeroMainInstance->data;
    // With no DialogData element, Init still reports success and marks the data initialised, and
    // the animation frames stay empty.
    EXPECT_TRUE(data.Init(ui.manager));
    EXPECT_TRUE(data.IsInitialised());
    EXPECT_TRUE(data.animation.frames.empty());
    // The login screen's dialog is not declared at all.
    DlgWrk::MenuDataLogin::Data& login = DlgWrk::MenuDataLoginInstance->data;
    // Init succeeds even when the manager has no dialog of that name, and timeWaitServer stays at
    // 0.
    EXPECT_TRUE(login.Init(ui.manager));
    EXPECT_TRUE(login.IsInitialised());
    EXPECT_TRUE(login.animation.frames.empty());
    EXPECT_EQ(login.timeWaitServer, 0);
}

} // namespace
