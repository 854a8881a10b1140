/*
 * Checks the HUD's ammunition strip. Q opens it for the weapon in slot 8 and W for the one in slot
 * 9, with the loaded ammunition in the middle of five choices and fitting carried ammunition after
 * it. Pressing the same key again turns the strip. After a pause, or when the other key is
 * pressed, the middle choice is applied by sending replace requests, which Read decodes. Items get
 * server ids from 700 upward in the order the test makes them.
 */
#include "game/screens/HudAmmunition.h"

#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"

#include "tests/game/screens/HudFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kKeyQ = 140;
constexpr int32_t kKeyW = 146;
constexpr int32_t kGun = 20;
constexpr int32_t kCannon = 21;
constexpr int32_t kShellsA = 12;
constexpr int32_t kShellsB = 30;
constexpr int32_t kShellsC = 45;
constexpr int32_t kHudRockets = 50;
constexpr int32_t kBullets = 3;
constexpr int32_t kMissiles = 6;

// Two weapons (slot 8 fires bullets, slot 9 missiles) and ammunition of
// prototypes 12, 30 and 45 (bullets) and 50 (missiles) to put in the
// cargo or load.
class HudAmmunitionTest : public hud_testing::HudTest {
protected:
    HudAmmunitionTest()
    {
        // A weapon and its ammunition share a type value; the gun takes kBullets and the cannon
        // kMissiles, which keeps the rockets off the gun's strip below.
        AddItemPrototype(kGun, ItemPrototype::kWeapon, 8, kBullets);
        AddItemPrototype(kCannon, ItemPrototype::kWeapon, 8, kMissiles);
        for (int32_t id : {kShellsA, kShellsB, kShellsC})
            AddItemPrototype(id, ItemPrototype::kAmmunition, 0, kBullets);
        AddItemPrototype(kHudRockets, ItemPrototype::kAmmunition, 0, kMissiles);
        EXPECT_TRUE(Open());
    }

    void AddItemPrototype(int32_t id, int32_t kind, int word, int32_t type)
    {
        auto prototype = std::make_unique<ItemPrototype>();
        prototype->SetId(id);
        prototype->SetItemKind(kind);
        prototype->SetWord(word, type);
        manager.GetPrototypes().Store(std::move(prototype));
    }

    Item* MakeItem(int32_t prototype)
    {
        auto* item = Create<Item>(GetPrototypeById(prototype));
        // Server ids count up from nextServerId, so each item has its own id for the requests to
        // name.
        item->SetServerId(nextServerId++);
        return item;
    }

    Item* Install(int32_t prototype, int slot)
    {
        Item* item = MakeItem(prototype);
        EXPECT_TRUE(robot->DropItemToSlot(item, slot));
        return item;
    }

    Item* Carry(int32_t prototype)
    {
        Item* item = MakeItem(prototype);
        ItemPlace cargo{ItemPlace::kContents, ItemPlace::kAnySlot, 0, robot->GetHandle()};
        // The item is moved by sending the move event with the address of a cargo place: the
        // robot's contents, any slot.
        item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&cargo), 0);
        return item;
    }

    std::vector<int32_t> Choices()
    {
        std::vector<int32_t> values;
        for (DialogItem* choice : hud().items.choices)
            values.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(choice->userPointer)));
        return values;
    }

    bool StripShown() { return (hud().items.bulletsSelect->flags & DialogItem::kFlagHidden) == 0; }

    void Press(int32_t key) { Root()->Call(kEventKeyDown, key); }

    // One request 218 read back: target id, place kind and index, item id,
    // amount.
    struct Replace {
        uint32_t target = 0;
        uint8_t kind = 0;
        int32_t slot = 0;
        uint32_t item = 0;
        uint32_t amount = 0;
    };
    // The body holds a compressed target id, a 4-bit place kind, a compressed index stored one
    // above the slot, then a compressed item id and amount. Index 0 reads as slot -1 and index 15
    // as slot 14.
    static Replace Read(const std::vector<uint8_t>& message)
    {
        EXPECT_EQ(message[0], kMsgReplaceItem);
        netkit::BitStream body = game::testing::SentRequests::Body(message);
        Replace replace;
        uint32_t index = 0;
        EXPECT_TRUE(body.ReadCompressed(replace.target));
        EXPECT_TRUE(body.ReadBits(&replace.kind, 4));
        EXPECT_TRUE(body.ReadCompressed(index));
        replace.slot = static_cast<int32_t>(index) - 1;
        EXPECT_TRUE(body.ReadCompressed(replace.item));
        EXPECT_TRUE(body.ReadCompressed(replace.amount));
        return replace;
    }

    int32_t nextServerId = 700;
};

TEST_F(HudAmmunitionTest, TheLoadedAmmunitionTakesTheMiddleAndTheOthersFollowInOrder)
{
    Install(kGun, 8);
    // Ammunition loaded in slot 14 belongs to the gun in slot 8.
    Install(kShellsB, 14);
    Carry(kShellsC);
    Carry(kShellsA);
    Carry(kHudRockets);
    Press(kKeyQ);
    EXPECT_TRUE(StripShown());
    EXPECT_EQ(hud().quickSelectSlot, 8);
    // The loaded B takes the middle place 2, the carried shells fill places 3 and 4, and the
    // rockets are left out.
    EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 0, kShellsB, kShellsC, kShellsA}));
}

TEST_F(HudAmmunitionTest, WithNothingLoadedTheMiddleStaysEmpty)
{
    Install(kGun, 8);
    Carry(kShellsC);
    Carry(kShellsA);
    Press(kKeyQ);
    // With nothing loaded, the middle and the places before it are 0, and the carried shells take
    // places 3 and 4.
    EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 0, 0, kShellsA, kShellsC}));
}

TEST_F(HudAmmunitionTest, TheSameKeyTurnsTheStripAndTheChoiceLoadsAfter1001Ms)
{
    Install(kGun, 8);
    Item* loaded = Install(kShellsB, 14);
    Carry(kShellsC);
    Item* chosen = Carry(kShellsA);
    Press(kKeyQ);
    game::testing::SentRequests sent;
    // The first Q opened the strip. This one turns it, moving every choice one place up and the
    // last one to place 0.
    Press(kKeyQ);
    // Turned once: Sel_2 takes what Sel_1 had, Sel_0 what Sel_4 had.
    EXPECT_EQ(Choices(), (std::vector<int32_t>{kShellsA, 0, 0, kShellsB, kShellsC}));
    Press(kKeyQ);
    EXPECT_EQ(Choices(), (std::vector<int32_t>{kShellsC, kShellsA, 0, 0, kShellsB}));
    Press(kKeyQ);
    // After three turns A is in the middle.
    EXPECT_EQ(Choices()[2], kShellsA);

    // For 25 ticks after the last turn nothing is sent. The 26th hides the strip, sets
    // quickSelectSlot back to 23, and sends an unload of B (kind 0, slot -1) followed by a load of
    // A into slot 14.
    Tick(25);
    EXPECT_TRUE(sent.messages.empty());
    EXPECT_TRUE(StripShown());
    Tick();
    EXPECT_FALSE(StripShown());
    EXPECT_EQ(hud().quickSelectSlot, 23);
    ASSERT_EQ(sent.messages.size(), 2u);
    const Replace unload = Read(sent.messages[0]);
    EXPECT_EQ(unload.target, 50u);
    EXPECT_EQ(unload.kind, 0);
    EXPECT_EQ(unload.slot, -1);
    EXPECT_EQ(unload.item, static_cast<uint32_t>(loaded->GetServerId()));
    EXPECT_EQ(unload.amount, 1u);
    const Replace load = Read(sent.messages[1]);
    EXPECT_EQ(load.target, 50u);
    EXPECT_EQ(load.kind, Robot::kPlaceSlots);
    EXPECT_EQ(load.slot, 14);
    EXPECT_EQ(load.item, static_cast<uint32_t>(chosen->GetServerId()));
    EXPECT_EQ(load.amount, 1u);
}

TEST_F(HudAmmunitionTest, TheOtherKeyAppliesFirstThenOpensForItsWeapon)
{
    Install(kGun, 8);
    Install(kCannon, 9);
    Item* shells = Carry(kShellsA);
    Item* rockets = Carry(kHudRockets);
    Press(kKeyQ);
    EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 0, 0, kShellsA, 0}));
    // A starts in place 3; four turns move it 3 → 4 → 0 → 1 → 2, into the middle.
    for (int turn = 0; turn < 4; ++turn)
        Press(kKeyQ);
    EXPECT_EQ(Choices()[2], kShellsA);
    game::testing::SentRequests sent;
    // W applies the Q choice first: one load into slot 14, with no unload since nothing was
    // loaded.
    Press(kKeyW);
    // The Q choice is loaded into slot 14 before the W strip opens.
    ASSERT_EQ(sent.messages.size(), 1u);
    const Replace loadQ = Read(sent.messages[0]);
    EXPECT_EQ(loadQ.slot, 14);
    EXPECT_EQ(loadQ.item, static_cast<uint32_t>(shells->GetServerId()));
    EXPECT_EQ(hud().quickSelectSlot, 9);
    EXPECT_TRUE(StripShown());
    EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 0, 0, kHudRockets, 0}));

    // With the middle empty, applying sends nothing.
    Press(kKeyQ);
    // Q applies the W strip, whose middle is empty, so no request is sent; the Q strip then opens
    // for slot 8.
    EXPECT_EQ(sent.messages.size(), 1u);
    EXPECT_EQ(hud().quickSelectSlot, 8);
    // Back to W, turned to the rockets: they go into slot 15.
    Press(kKeyW);
    for (int turn = 0; turn < 4; ++turn)
        Press(kKeyW);
    // The first W applies the fresh Q strip with nothing in the middle. Four turns bring the
    // rockets to the middle, and 26 ticks apply them to slot 15.
    Tick(26);
    ASSERT_EQ(sent.messages.size(), 2u);
    const Replace loadW = Read(sent.messages[1]);
    EXPECT_EQ(loadW.slot, 15);
    EXPECT_EQ(loadW.item, static_cast<uint32_t>(rockets->GetServerId()));
}

TEST_F(HudAmmunitionTest, NoWeaponOrNoCandidateOpensNothing)
{
    // Without a weapon in slot 8, Q opens nothing. With the cannon but no missiles carried, W
    // opens nothing either, and quickSelectSlot stays 23.
    Carry(kShellsA);
    Press(kKeyQ);
    EXPECT_FALSE(StripShown());
    EXPECT_EQ(hud().quickSelectSlot, 23);
    Install(kCannon, 9);
    Press(kKeyW);
    EXPECT_FALSE(StripShown());
    EXPECT_EQ(hud().quickSelectSlot, 23);
}

} // namespace
