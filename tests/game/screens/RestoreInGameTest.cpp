// The restore screen in game: the wreck the player aims at, what its
// restore group asks for, the request the test server reads back, and the
// screen closing itself once the target is no restorable wreck in reach.

#include "game/client/EntityMessages.h"
#include "game/model/Object.h"
#include "game/screens/RestoreScreen.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InventoryScreensFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace inventory_testing;

namespace {

// Server ids.
constexpr uint32_t kRestoreInGameWreck = 40;
constexpr uint32_t kCheapWreck = 41;
constexpr uint32_t kOreItem = 42;
// Sample prototypes: wrecks whose restore groups ask for 300 money and 2
// ore, and for 200 money only.
constexpr uint32_t kWreckPrototype = 1304;
constexpr uint32_t kCheapWreckPrototype = 1306;
constexpr uint32_t kRestoreInGameOre = 756;

class RestoreInGame : public InventoryScreens {
protected:
    // The robot carries its hero (position 0) and one ore; both wrecks lie
    // beside it.
    void SetUpPlayer()
    {
        ScriptPlayer();
        ScriptItem(kOreItem, kRestoreInGameOre, In(kRobot, 0, 1));
        for (const auto& [id, prototype] :
             {std::pair{kRestoreInGameWreck, kWreckPrototype}, std::pair{kCheapWreck, kCheapWreckPrototype}}) {
            Script(game::testing::Created(id, prototype, [&](netkit::BitStream& out) {
                game::testing::WriteRobotState(out, "Wreck" + std::to_string(id), At(kRobotCellX + 1, kRobotCellY), 0,
                                               0);
            }));
        }
        ASSERT_TRUE(EnterGame());
    }

    // The wreck lies that far from the player's robot, along x.
    void PlaceAt(uint32_t id, float distance)
    {
        auto* robot = static_cast<Object*>(Find(kRobot));
        auto* wreck = static_cast<Object*>(Find(id));
        ASSERT_NE(robot, nullptr);
        ASSERT_NE(wreck, nullptr);
        engine::Vec3 at = robot->GetPosition();
        at.x += distance;
        ASSERT_TRUE(wreck->SetWorldPosition(at, false));
    }
    void Aim(uint32_t id) { client().interface.fireTarget = id != 0 ? Find(id)->GetHandle() : 0; }
    bool OpenRestore()
    {
        return dialogs().OpenDialog("Restore") && dialogs().IsOpen("Restore");
    }

    std::string Shown(const char* name)
    {
        DialogItem* item = ItemOf("Restore", {name});
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    bool Red(const char* name)
    {
        DialogItem* item = ItemOf("Restore", {name});
        const engine::Color4F c = item && item->AsText() ? item->AsText()->GetTextColor() : engine::Color4F();
        return c.r == 1.0f && c.g == 0.0f;
    }
    // The first component row: its item's prototype, frame and amount; "-"
    // when hidden.
    std::string FirstRow()
    {
        std::vector<DialogItem*> rows;
        if (DialogItem* slots = ItemOf("Restore", {"Slots"}))
            dialogs().GetChildren(slots->id, rows);
        if (rows.empty())
            return "(none)";
        DialogItem* picture = rows[0]->FindChild("Slot");
        if (!picture || !picture->IsVisible())
            return "-";
        const auto* entity = static_cast<const Entity*>(picture->userPointer);
        DialogItem* amount = rows[0]->FindChild("Amount");
        std::string text = entity ? std::to_string(entity->GetPrototype()->GetId()) : "?";
        text += " " + rows[0]->FindChild("State")->AsImage()->GetSpriteNames();
        if (amount && amount->IsVisible())
            text += " x" + amount->AsText()->GetShownText();
        return text;
    }
    DialogItem* RestoreButton() { return ItemOf("Restore", {"Restore"}); }
    // The server's 103 setting one compressed parameter whose change bit is
    // its id (0x2 durability, 0x400 the hero's money).
    void Change(uint32_t id, uint32_t parameter, uint32_t value)
    {
        EntityChangedMessage changed;
        changed.entityId = id;
        netkit::BitStream fields;
        fields.WriteCompressed(value);
        netkit::BitStream out;
        changed.Write(out, parameter, 0, &fields);
        server.Send(out, address);
        ASSERT_TRUE(FramesUntil([&] { return Find(id)->GetParam(parameter) == value; }));
    }
};

TEST_F(RestoreInGame, AWreckInReachShowsItsCostsAndTheScreenClosesAt330Units)
{
    SetUpPlayer();
    PlaceAt(kRestoreInGameWreck, 329.9f);
    Aim(kRestoreInGameWreck);
    ASSERT_NE(FindRestorableWreck(), nullptr);
    ASSERT_TRUE(OpenRestore());
    EXPECT_EQ(Shown("NeedMoney"), "300");
    EXPECT_FALSE(Red("NeedMoney"));
    // An engineering requirement of 0 shows nothing.
    EXPECT_EQ(Shown("NeedEngineering"), "");
    EXPECT_EQ(Shown("NeedMoney1"), "");
    // Two ore wanted, one carried.
    EXPECT_EQ(FirstRow(), std::to_string(kRestoreInGameOre) + " ui/slot_red x2");
    ASSERT_NE(RestoreButton(), nullptr);
    EXPECT_FALSE(RestoreButton()->IsEnabled());

    Frames(3);
    EXPECT_TRUE(dialogs().IsOpen("Restore"));
    PlaceAt(kRestoreInGameWreck, 330.0f);
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("Restore"));
}

TEST_F(RestoreInGame, MoneyOnlyRequirementsTheHeroMeetsEnableRestoreWhichSendsMode6)
{
    SetUpPlayer();
    PlaceAt(kCheapWreck, 100.0f);
    Aim(kCheapWreck);
    ASSERT_TRUE(OpenRestore());
    EXPECT_EQ(Shown("NeedMoney"), "200");
    EXPECT_EQ(FirstRow(), "-");
    ASSERT_NE(RestoreButton(), nullptr);
    EXPECT_TRUE(RestoreButton()->IsEnabled());
    Click(RestoreButton());
    RepairRequest restore;
    ASSERT_TRUE(server.WaitForRequest(restore));
    EXPECT_EQ(restore.mode, 6);
    EXPECT_EQ(restore.ids, std::vector<uint32_t>{kCheapWreck});
}

TEST_F(RestoreInGame, TheButtonSendsOnlyWhenTheRobotMeetsTheRequirementsWhateverTheDisplayShows)
{
    SetUpPlayer();
    PlaceAt(kCheapWreck, 100.0f);
    Aim(kCheapWreck);
    ASSERT_TRUE(OpenRestore());
    ASSERT_TRUE(RestoreButton()->IsEnabled());
    // The money goes, the display stays green until refreshed.
    Change(kHero, 0x400, 100);
    ASSERT_TRUE(RestoreButton()->IsEnabled());
    Click(RestoreButton());
    ASSERT_TRUE(Fence());
    EXPECT_EQ(Count(kMsgRepair), 0u);

    // A refresh shows the truth.
    Root("Restore")->Call(kEventRefresh);
    EXPECT_TRUE(Red("NeedMoney"));
    EXPECT_FALSE(RestoreButton()->IsEnabled());
}

TEST_F(RestoreInGame, NoRestorableTargetClosesTheScreenAtTheNextTick)
{
    SetUpPlayer();
    PlaceAt(kCheapWreck, 100.0f);
    // No target at all: the refresh shows nothing, the tick closes.
    Aim(0);
    ASSERT_TRUE(OpenRestore());
    EXPECT_EQ(Shown("NeedMoney"), "");
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("Restore"));

    // The player's own, living robot is no wreck.
    client().interface.fireTarget = Find(kRobot)->GetHandle();
    ASSERT_TRUE(OpenRestore());
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("Restore"));

    // A wreck that comes back to life.
    Aim(kCheapWreck);
    ASSERT_TRUE(OpenRestore());
    Frame();
    ASSERT_TRUE(dialogs().IsOpen("Restore"));
    Change(kCheapWreck, Active::kParamDurability, 50);
    EXPECT_FALSE(dialogs().IsOpen("Restore"));
}

} // namespace
