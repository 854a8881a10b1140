/*
 * Exercises the repair screen of a running client against a scripted server without drawing:
 * prices, slot contents, the automatic repair timer, button requests, progress bars and the
 * turning model. OpenRepair marks the robot's grid cell as a repair cell and opens "Repair".
 * Change sends an EntityChangedMessage with a mask and a hand-written body, so a test can set
 * durability or param8 directly. NextRepair keeps one running index over the RepairRequests read.
 * Requests must therefore be read in the order they were sent, after which ExpectNoMoreRepairs
 * checks that none arrived beyond them.
 */
#include "game/base/FormatChecked.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Object.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/RepairScreen.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

// Prototype ids for the scripted items.
constexpr uint32_t kRivetPlate = 1500;
constexpr uint32_t kBrittlePlate = 1502;
constexpr uint32_t kRepairInGameDesign = 757;
// Bit ORed into the robot's grid cell by OpenRepair. The cell's other bits are left as they are.
constexpr uint32_t kRepairInGameRepairCell = 0x04;
// Masks selecting the field the change body carries: durability as a compressed 32-bit value,
// param8 as a plain 16-bit value.
constexpr uint32_t kChangeDurability = 0x2;
constexpr uint32_t kChangeParam8 = 0x8;
// The scout's maximum durability.
constexpr uint32_t kScoutMaximum = 400;
constexpr int32_t kArmourSlot = 20;

// Server ids of the scripted items. They are used both to find the entities and as the ids that
// repair requests carry.
constexpr uint32_t kRepairInGamePlate = 60;
constexpr uint32_t kSecondPlate = 61;
constexpr uint32_t kRepairInGameGun = 62;
constexpr uint32_t kRepairInGameBook = 63;

// The player's robot on a repair cell of the sample world with the repair
// screen open; the server's answers change what the robot and its items
// are.
class RepairInGame : public InGameTest {
protected:
    // The robot's cell becomes a repair cell and the screen opens on it.
    bool OpenRepair()
    {
        World* world = client().worldManager.GetCurrentWorld();
        auto* robot = dynamic_cast<Object*>(Find(kRobot));
        if (!world || !robot)
            return false;
        // The cell under the robot's position, truncated to whole world units. A null cell makes
        // the open fail.
        uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(static_cast<int32_t>(robot->GetPosition().x),
                                                               static_cast<int32_t>(robot->GetPosition().y));
        if (!cell)
            return false;
        *cell |= kRepairInGameRepairCell;
        // Success requires the dialog to be open afterwards, not just that OpenDialog returned
        // true.
        return dialogs().OpenDialog("Repair") && dialogs().IsOpen("Repair");
    }

    // 103 with the fields of the first mask, in their order.
    void Change(uint32_t id, uint32_t mask, const std::function<void(netkit::BitStream&)>& fields)
    {
        EntityChangedMessage changed;
        changed.entityId = id;
        netkit::BitStream body;
        fields(body);
        netkit::BitStream out;
        changed.Write(out, mask, 0, &body);
        // Sent raw through the server, so the mask and body bits reach the client exactly as
        // written.
        server.Send(out, address);
    }
    void SetDurability(uint32_t id, uint32_t durability)
    {
        Change(id, kChangeDurability, [&](netkit::BitStream& out) { out.WriteCompressed(durability); });
    }
    void SetParam8(uint16_t value)
    {
        Change(kRobot, kChangeParam8, [&](netkit::BitStream& out) { out.Write(value); });
    }

    std::string Shown(const char* name)
    {
        DialogItem* item = ItemOf("Repair", {name});
        // Returns "(none)" for a missing or non-text item, so a failed comparison prints a
        // readable value.
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    std::string Text(const char* key) { return dialogs().GetLocalization().Get(key); }
    // The expected price text: the localized "repair_price" pattern formatted with the given
    // number.
    std::string Price(int price) { return FormatChecked(Text("repair_price"), price); }

    DialogProgress* Bar(DialogItem* item) { return dynamic_cast<DialogProgress*>(item); }
    std::vector<DialogItem*> Slots()
    {
        std::vector<DialogItem*> slots;
        // Without a "Slots" parent the list stays empty. The at() calls below then throw
        // std::out_of_range instead of reading past the end.
        if (DialogItem* parent = ItemOf("Repair", {"Slots"}))
            dialogs().GetChildren(parent->id, slots);
        return slots;
    }
    DialogItem* SlotChild(int slot, size_t child)
    {
        std::vector<DialogItem*> children;
        dialogs().GetChildren(Slots().at(static_cast<size_t>(slot))->id, children);
        // Null when the slot has fewer children than the index asked for.
        return child < children.size() ? children[child] : nullptr;
    }
    // The entity a slot shows, by its server id; 0 empty.
    uint32_t ShownIn(int slot)
    {
        // The slot is asked, through the screen query, for the handle of the entity it can drag. A
        // handle of 0 means the slot is empty; any other handle is mapped back to its server id.
        const auto handle =
            static_cast<uint32_t>(Slots().at(static_cast<size_t>(slot))->Call(kEventScreenQuery, INV_QUERY_DRAGGABLE_ITEM));
        Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        return entity ? static_cast<uint32_t>(entity->GetServerId()) : 0;
    }
    // The drop of the drag image from an inventory slot: true when the slot
    // took the item.
    bool Drop(uint32_t itemId, int slot)
    {
        Entity* item = Find(itemId);
        DialogItem* target = Slots().at(static_cast<size_t>(slot));
        if (!item)
            return false;
        DropQuery question{item->GetHandle(), 1, target->id};
        // The slot first says whether it accepts the item. Any answer other than 1 is a refusal,
        // and nothing is placed.
        if (target->Call(kEventScreenQuery, INV_QUERY_ACCEPTS_SOURCE, reinterpret_cast<intptr_t>(&question)) != 1)
            return false;
        DropPlace place{0, 0, -1, item->GetHandle()};
        // Only after acceptance is the place query sent, and the test expects it to answer 0.
        EXPECT_EQ(target->Call(kEventScreenQuery, INV_QUERY_TARGET_PLACE, reinterpret_cast<intptr_t>(&place)), 0);
        return true;
    }
    void Click(const char* name)
    {
        DialogItem* item = ItemOf("Repair", {name});
        DialogButton* button = item ? item->AsButton() : nullptr;
        ASSERT_NE(button, nullptr) << name;
        // A default pointer event passed with the left-button-up event, which the button takes as
        // a click.
        PointerEvent pointer;
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    // The next repair request the server reads, with the shared reader.
    RepairRequest NextRepair()
    {
        RepairRequest request;
        // The index advances even when the wait fails, so one missing request does not shift the
        // requests read after it.
        EXPECT_TRUE(server.WaitForRequest(request, _repairsRead++));
        return request;
    }
    void ExpectNoMoreRepairs()
    {
        ASSERT_TRUE(Settle());
        // Equal only when every repair request received has been read through NextRepair.
        EXPECT_EQ(server.MessagesWithId(RepairRequest::kId).size(), _repairsRead);
    }
    static std::vector<uint32_t> Ids(std::initializer_list<uint32_t> ids) { return ids; }

    Item* ItemById(uint32_t id) { return dynamic_cast<Item*>(Find(id)); }
    int32_t HealthPicture(const char* size)
    {
        const auto& pictures = client().renderSettings.gameData;
        // "small" and "mid" map to their own pictures, and any other size gives the full picture.
        return std::string(size) == "small" ? pictures.healthSmall
               : std::string(size) == "mid" ? pictures.healthMiddle
                                             : pictures.healthFull;
    }

private:
    // Number of RepairRequests read so far, shared by NextRepair and ExpectNoMoreRepairs.
    size_t _repairsRead = 0;
};

} // namespace

TEST_F(RepairInGame, BodyAndItemPricesFollowTheDamage)
{
    ScriptPlayer();
    ScriptItem(kRepairInGamePlate, kRivetPlate, In(kRobot));
    ASSERT_TRUE(EnterGame());
    // Both values are set before the screen opens, so the first prices shown come from them.
    SetDurability(kRobot, kScoutMaximum - 199);
    SetDurability(kRepairInGamePlate, 90);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(OpenRepair());

    // 199 missing: one whole hundred, five apiece.
    EXPECT_EQ(Shown("PriceMech"), Price(5));
    // The plate lacks a tenth of 100 at a cost of 4: 0.2, shown as 1.
    EXPECT_EQ(Shown("PriceItemMech"), Price(1));
    // Before the plate is in a slot, the item price reads as not needed. Once it is dropped in
    // slot 0, it costs 1.
    EXPECT_EQ(Shown("PriceItem"), Text("repair_price_not"));
    ASSERT_TRUE(Drop(kRepairInGamePlate, 0));
    EXPECT_EQ(ShownIn(0), kRepairInGamePlate);
    EXPECT_EQ(Shown("PriceItem"), Price(1));

    // 99 missing is less than a whole hundred, and the plate is back at 100, so every price turns
    // to its "not needed" text.
    SetDurability(kRobot, kScoutMaximum - 99);
    SetDurability(kRepairInGamePlate, 100);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("PriceMech"), Text("repair_price_mech_not_need"));
    EXPECT_EQ(Shown("PriceItem"), Text("repair_price_not"));
    EXPECT_EQ(Shown("PriceItemMech"), Text("repair_price_not"));
}

TEST_F(RepairInGame, AnItemShowsInOneSlotAndDesignsAreRefused)
{
    ScriptPlayer();
    ScriptItem(kRepairInGamePlate, kRivetPlate, In(kRobot));
    ScriptItem(kSecondPlate, kRivetPlate, In(kRobot), 3);
    ScriptItem(kRepairInGameBook, kRepairInGameDesign, In(kRobot));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenRepair());

    // Dropping the same plate on slot 1 takes it out of slot 0. Child 3, the share bar, is visible
    // only while the slot holds something.
    ASSERT_TRUE(Drop(kRepairInGamePlate, 0));
    ASSERT_TRUE(Drop(kRepairInGamePlate, 1));
    EXPECT_EQ(ShownIn(0), 0u);
    EXPECT_EQ(ShownIn(1), kRepairInGamePlate);
    EXPECT_FALSE(SlotChild(0, 3)->IsVisible());
    EXPECT_TRUE(SlotChild(1, 3)->IsVisible());

    // A stack shows its amount; a design never goes in.
    ASSERT_TRUE(Drop(kSecondPlate, 2));
    // Child 2 is the amount text. It shows 3 for the stack and stays hidden for the single plate.
    EXPECT_TRUE(SlotChild(2, 2)->IsVisible());
    EXPECT_EQ(SlotChild(2, 2)->AsText()->GetShownText(), "3");
    EXPECT_FALSE(SlotChild(1, 2)->IsVisible());
    // The design is refused by the accepts query, so slot 3 stays empty.
    EXPECT_FALSE(Drop(kRepairInGameBook, 3));
    EXPECT_EQ(ShownIn(3), 0u);

    // An item that leaves empties its slot.
    EntityDeletedMessage deleted;
    deleted.entityId = kRepairInGamePlate;
    Send(deleted);
    ASSERT_TRUE(Settle());
    // Deleting the plate empties slot 1 and leaves the stack in slot 2.
    EXPECT_EQ(ShownIn(1), 0u);
    EXPECT_EQ(ShownIn(2), kSecondPlate);
}

TEST_F(RepairInGame, TheAutomaticRepairIsAskedForEvery250TicksOfADamagedRobot)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    // Damage together with param8 150 starts the timer. The next test takes each of the two away
    // in turn.
    SetDurability(kRobot, kScoutMaximum - 150);
    SetParam8(150);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(OpenRepair());

    // The ticks at which the client sent it, counted on the fake clock.
    game::testing::SentRequests sent;
    std::vector<int> ticks;
    // 260 one-tick frames cover the first request and the one sent 250 ticks after it.
    for (int tick = 1; tick <= 260; ++tick) {
        const size_t before = sent.messages.size();
        Frame();
        for (size_t i = before; i < sent.messages.size(); ++i) {
            // The first byte of each sent message is its id.
            if (sent.messages[i].at(0) == RepairRequest::kId)
                ticks.push_back(tick);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 251}));
    // Both automatic requests carry mode 0 and no item ids.
    for (int i = 0; i < 2; ++i) {
        const RepairRequest request = NextRepair();
        EXPECT_EQ(request.mode, 0);
        EXPECT_TRUE(request.ids.empty());
    }
    ExpectNoMoreRepairs();
}

TEST_F(RepairInGame, NoAutomaticRepairWithoutTheSkillOrTheDamage)
{
    struct Case {
        uint16_t param8;
        uint32_t durability;
    };
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    // First param8 100 with damage, then param8 150 at full durability. Neither case may send a
    // repair over 260 frames.
    for (const Case& c : {Case{100, kScoutMaximum - 150}, Case{150, kScoutMaximum}}) {
        SCOPED_TRACE(std::to_string(c.param8) + " " + std::to_string(c.durability));
        // Closed so that each case reopens the screen under its own values.
        dialogs().CloseDialog("Repair");
        SetDurability(kRobot, c.durability);
        SetParam8(c.param8);
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(OpenRepair());
        Frames(260);
        ExpectNoMoreRepairs();
    }
}

TEST_F(RepairInGame, TheButtonsSendTheirRequestsAndReloadAtOnce)
{
    ScriptPlayer();
    ScriptItem(kRepairInGamePlate, kRivetPlate, In(kRobot));
    ScriptItem(kRepairInGameGun, game::testing::kBlaster, In(kRobot, 1, 8));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenRepair());
    Item* gun = ItemById(kRepairInGameGun);
    ASSERT_NE(gun, nullptr);
    // The blaster's full magazine. It must be above 3 so that loading from 3 is visible.
    const uint16_t full = static_cast<uint16_t>(gun->GetItemPrototype()->GetMagazineSize());
    ASSERT_GT(full, 3);

    ASSERT_TRUE(Drop(kRepairInGamePlate, 0));
    ASSERT_TRUE(Drop(kRepairInGameGun, 1));
    // Each load button refills the magazine on the client at once, before any answer from the
    // server.
    gun->SetMagazineCount(3);
    Click("LoadWeapon");
    EXPECT_EQ(gun->GetMagazineCount(), full);
    gun->SetMagazineCount(3);
    Click("LoadWeaponMech");
    EXPECT_EQ(gun->GetMagazineCount(), full);
    Click("RepairMech");
    Click("RepairAllItemMech");
    Click("RepairAllItem");

    struct Expected {
        uint8_t mode;
        std::vector<uint32_t> ids;
    };
    // Requests arrive in click order. LoadWeapon sends mode 5 with the gun, LoadWeaponMech sends
    // 4, and RepairMech sends 1. RepairAllItemMech sends 2, and RepairAllItem sends 3 with both
    // slotted items.
    for (const Expected& expected : {Expected{5, {kRepairInGameGun}}, Expected{4, {}}, Expected{1, {}}, Expected{2, {}},
                                     Expected{3, {kRepairInGamePlate, kRepairInGameGun}}}) {
        const RepairRequest request = NextRepair();
        EXPECT_EQ(request.mode, expected.mode);
        EXPECT_EQ(request.ids, expected.ids) << int(expected.mode);
    }
    ExpectNoMoreRepairs();
}

TEST_F(RepairInGame, TheRepairMovesTheProgressAndTheSlotBarsShowTheShareLeft)
{
    ScriptPlayer();
    ScriptItem(kRepairInGamePlate, kRivetPlate, In(kRobot));
    ASSERT_TRUE(EnterGame());
    SetDurability(kRobot, kScoutMaximum - 200);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(OpenRepair());
    DialogProgress* progress = Bar(ItemOf("Repair", {"RepairRobot"}));
    ASSERT_NE(progress, nullptr);
    Frame();
    // With 200 missing the bar is full and the price is 10. At 50 missing the bar reads 0.25, and
    // at full durability it reads 0.
    EXPECT_FLOAT_EQ(progress->GetValue(), 1.0f);
    EXPECT_EQ(Shown("PriceMech"), Price(10));

    SetDurability(kRobot, kScoutMaximum - 50);
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(progress->GetValue(), 0.25f);
    EXPECT_EQ(Shown("PriceMech"), Text("repair_price_mech_not_need"));
    SetDurability(kRobot, kScoutMaximum);
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(progress->GetValue(), 0.0f);

    ASSERT_TRUE(Drop(kRepairInGamePlate, 0));
    struct Case {
        uint32_t durability;
        float bar;
        const char* picture;
    };
    // Plate durability against its bar value and picture. Below 20 the small picture shows, at 20
    // the middle one, and at 40 the full one. Durability 1 shows as 0.03, not 0.01.
    for (const Case& c : {Case{1, 0.03f, "small"}, Case{19, 0.19f, "small"}, Case{20, 0.2f, "mid"},
                          Case{40, 0.4f, "full"}}) {
        SetDurability(kRepairInGamePlate, c.durability);
        ASSERT_TRUE(Settle());
        DialogProgress* bar = Bar(SlotChild(0, 3));
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.bar) << c.durability;
        EXPECT_EQ(bar->shader, HealthPicture(c.picture)) << c.durability;
    }
}

TEST_F(RepairInGame, TheModelTurnsAndTheScreenClosesWhenTheRobotWalksOff)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenRepair());
    auto* view = dynamic_cast<DialogModel*>(ItemOf("Repair", {"Model"}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model, 1);
    Frames(10);
    // Ten turns of 0.0091385226 radian about the up axis.
    EXPECT_NEAR(view->axes[0][0], std::cos(0.091385226f), 1e-4f);
    EXPECT_NEAR(std::fabs(view->axes[0][1]), std::sin(0.091385226f), 1e-4f);
    EXPECT_NEAR(view->axes[2][2], 1.0f, 1e-6f);

    // Walking in direction 2 at speed 100 takes the robot off the repair cell. The screen must
    // close within the frames FramesUntil allows.
    RobotWalkMessage walk;
    walk.entityId = kRobot;
    walk.direction = 2;
    walk.speed = 100;
    Send(walk);
    EXPECT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("Repair"); }));
}

TEST_F(RepairInGame, AMaximumDurabilityOfNothingShowsNoProgressAndNoShare)
{
    ScriptPlayer();
    // The plate's modifier takes the robot's maximum to 0 once the plate
    // works (durability above 1).
    ScriptItem(kRepairInGamePlate, kBrittlePlate, In(kRobot, 1, kArmourSlot));
    ASSERT_TRUE(EnterGame());
    SetDurability(kRepairInGamePlate, 1);
    SetDurability(kRobot, 300);
    ASSERT_TRUE(Settle());
    auto* robot = dynamic_cast<Active*>(Find(kRobot));
    ASSERT_NE(robot, nullptr);
    // Checked before the screen opens, so the later zero is known to come from raising the plate
    // to 50.
    ASSERT_GT(robot->ApplyModifiers(Active::kModMaxDurability, 0.0, 1), 0.0);
    ASSERT_TRUE(OpenRepair());
    DialogProgress* progress = Bar(ItemOf("Repair", {"RepairRobot"}));
    ASSERT_NE(progress, nullptr);

    SetDurability(kRepairInGamePlate, 50);
    SetDurability(kRobot, 299);
    ASSERT_TRUE(Settle());
    // With the maximum at 0, the bar and RepairShare must read 0, the price must read as not
    // needed, and the screen must stay open.
    ASSERT_EQ(robot->ApplyModifiers(Active::kModMaxDurability, 0.0, 1), 0.0);
    Frame();
    EXPECT_EQ(progress->GetValue(), 0.0f);
    EXPECT_EQ(RepairShare(*robot), 0.0);
    EXPECT_EQ(Shown("PriceMech"), Text("repair_price_mech_not_need"));

    EXPECT_TRUE(dialogs().IsOpen("Repair"));
}
