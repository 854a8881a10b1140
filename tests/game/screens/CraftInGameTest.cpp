// The craft screen in game: items dragged from the cargo onto the design
// slot, the recipes the test server answers with (141), and the requests
// it reads back with their records.

#include "game/client/DataMessages.h"
#include "game/model/Hero.h"
#include "game/screens/MenuDataCraftMain.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InventoryScreensFixture.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace inventory_testing;

namespace {

// Server ids.
constexpr uint32_t kDesign = 30;
constexpr uint32_t kUpgradeable = 31;
constexpr uint32_t kOreStack = 32;
constexpr uint32_t kBlasterItem = 33;
// Sample prototypes.
constexpr int32_t kDesignPrototype = 1300;
constexpr int32_t kUpgradeablePrototype = 1301;
constexpr int32_t kUpgradePrototype = 1302;
constexpr int32_t kPlateArmour = 752;
constexpr int32_t kShieldEmitter = 753;
constexpr int32_t kGenerator = 754;
constexpr int32_t kRocketsPrototype = 755;
constexpr int32_t kOre = 756;
constexpr int32_t kBlasterPrototype = 750;
constexpr int32_t kLauncher = 751;

class CraftInGame : public InventoryScreens {
protected:
    // The robot carries its hero (position 0), the design, the upgradeable
    // armour, 3 ore and a blaster.
    void SetUpPlayer()
    {
        ScriptPlayer();
        ScriptItem(kDesign, kDesignPrototype, In(kRobot, 0, 1));
        ScriptItem(kUpgradeable, kUpgradeablePrototype, In(kRobot, 0, 2));
        ScriptItem(kOreStack, kOre, In(kRobot, 0, 3), 3);
        ScriptItem(kBlasterItem, kBlasterPrototype, In(kRobot, 0, 4));
        ASSERT_TRUE(EnterGame());
        ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
        ASSERT_TRUE(dialogs().OpenDialog("LocCraft"));
    }

    DialogItem* DesignSlot() { return ItemOf("LocCraft", {"SlotDesign", "Slot"}); }
    DialogText* Text(const char* name)
    {
        DialogItem* item = ItemOf("LocCraft", {name});
        return item ? item->AsText() : nullptr;
    }
    std::string Shown(const char* name)
    {
        DialogText* text = Text(name);
        return text ? text->GetShownText() : "(none)";
    }
    // "yellow", "red" or the colour's components.
    std::string Colour(const char* name)
    {
        DialogText* text = Text(name);
        if (!text)
            return "(none)";
        const engine::Color4F c = text->GetTextColor();
        if (c.r == 1.0f && c.g == 1.0f && c.b == 0.0f && c.a == 1.0f)
            return "yellow";
        if (c.r == 1.0f && c.g == 0.0f && c.b == 0.0f && c.a == 1.0f)
            return "red";
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    static std::string FrameOf(DialogItem* frame)
    {
        DialogImage* image = frame ? frame->AsImage() : nullptr;
        if (!image)
            return "(none)";
        const std::string& names = image->GetSpriteNames();
        if (names == "ui/slot_green" || names == "ui/slot_red" || names == "ui/slot_empty")
            return names.substr(std::string("ui/slot_").size());
        return names;
    }
    // What a picture row shows: "-" when its picture is hidden, else the
    // prototype of its item; then its frame's picture and its amount when
    // shown.
    static std::string Describe(DialogItem* row)
    {
        if (!row)
            return "(none)";
        DialogItem* picture = row->FindChild("Slot");
        DialogItem* amount = row->FindChild("Amount");
        if (!picture || !picture->IsVisible())
            return "- " + FrameOf(row->FindChild("State"));
        const auto* entity = static_cast<const Entity*>(picture->userPointer);
        std::string text = entity && entity->GetPrototype() ? std::to_string(entity->GetPrototype()->GetId()) : "?";
        text += " " + FrameOf(row->FindChild("State"));
        if (amount && amount->IsVisible() && amount->AsText())
            text += " x" + amount->AsText()->GetShownText();
        return text;
    }
    // The component rows, one text each, joined by "; ".
    std::string Components()
    {
        std::vector<DialogItem*> rows;
        if (DialogItem* slots = ItemOf("LocCraft", {"Slots"}))
            dialogs().GetChildren(slots->id, rows);
        std::string all;
        for (DialogItem* row : rows)
            all += (all.empty() ? "" : "; ") + Describe(row);
        return all;
    }
    std::string Result() { return Describe(ItemOf("LocCraft", {"SlotItem"})); }
    const Entity* DesignShown()
    {
        DialogItem* slot = DesignSlot();
        return slot ? static_cast<const Entity*>(slot->userPointer) : nullptr;
    }

    // Drops the cargo's item of that server id on the design slot.
    void DropOnDesign(uint32_t item)
    {
        const std::vector<DialogItem*> slots = Slots("InvCargo");
        for (size_t i = 0; i < slots.size(); ++i) {
            if (InventoryScreens::Shown("InvCargo", i) == item) {
                Drag(slots[i], DesignSlot());
                return;
            }
        }
        ADD_FAILURE() << "no cargo slot shows " << item;
    }
    bool CargoShows(uint32_t item)
    {
        for (size_t i = 0; i < Slots("InvCargo").size(); ++i) {
            if (InventoryScreens::Shown("InvCargo", i) == item)
                return true;
        }
        return false;
    }

    void SendRecipe(const LocCraftMessage& recipe)
    {
        Send(recipe);
        ASSERT_TRUE(Settle());
    }
    static LocCraftMessage Recipe(uint32_t money, uint32_t money1, std::vector<std::pair<int32_t, uint32_t>> pairs)
    {
        LocCraftMessage recipe;
        recipe.design = kDesignPrototype;
        recipe.money = money;
        recipe.money1 = money1;
        recipe.components = std::move(pairs);
        return recipe;
    }
    int64_t HeroValue(uint32_t parameter) { return static_cast<int64_t>(Find(kHero)->GetParam(parameter)); }
};

TEST_F(CraftInGame, ADesignAsksForItsRecipeAndShowsItColouredByWhatThePlayerHas)
{
    SetUpPlayer();
    DropOnDesign(kDesign);
    CraftComponentListRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));
    EXPECT_EQ(asked.value, static_cast<uint32_t>(kDesignPrototype));
    // The design stays in the cargo; the slot shows it.
    ExpectNoItemRequests(0, 0);
    EXPECT_TRUE(CargoShows(kDesign));
    ASSERT_NE(DesignShown(), nullptr);
    EXPECT_EQ(DesignShown()->GetServerId(), static_cast<int32_t>(kDesign));

    // Seven pairs for five rows: the last two, which the robot lacks, are
    // not shown and do not count.
    SendRecipe(Recipe(kHeroMoney, 0,
                      {{kOre, 1}, {kOre, 2}, {kBlasterPrototype, 1}, {kOre, 3}, {kOre, 1}, {kShieldEmitter, 1},
                       {kLauncher, 1}}));
    EXPECT_EQ(Shown("NeedMoney"), std::to_string(kHeroMoney));
    EXPECT_EQ(Colour("NeedMoney"), "yellow");
    EXPECT_EQ(Shown("NeedMoney1"), "");
    EXPECT_EQ(Shown("NeedEngineering"), "0");
    EXPECT_EQ(Components(), "756 green; 756 green x2; 750 green; 756 green x3; 756 green");
    EXPECT_EQ(Result(), std::to_string(kPlateArmour) + " green x1");

    // A second currency one above the hero's, and a component it lacks.
    const auto money1 = static_cast<uint32_t>(HeroValue(Hero::kSecondMoney) + 1);
    SendRecipe(Recipe(kHeroMoney + 1, money1, {{kShieldEmitter, 1}, {kOre, 4}}));
    EXPECT_EQ(Shown("NeedMoney"), std::to_string(kHeroMoney + 1));
    EXPECT_EQ(Colour("NeedMoney"), "red");
    EXPECT_EQ(Shown("NeedMoney1"), std::to_string(money1));
    EXPECT_EQ(Colour("NeedMoney1"), "red");
    EXPECT_EQ(Components(), "753 red; 756 red x4; - empty; - empty; - empty");
    EXPECT_EQ(Result(), std::to_string(kPlateArmour) + " red x1");

    // Only one component missing turns the result red.
    SendRecipe(Recipe(10, 0, {{kOre, 2}, {kGenerator, 1}}));
    EXPECT_EQ(Colour("NeedMoney"), "yellow");
    EXPECT_EQ(Components(), "756 green x2; 754 red; - empty; - empty; - empty");
    EXPECT_EQ(Result(), std::to_string(kPlateArmour) + " red x1");

    // The display instances are the screen's own: no world knows them.
    std::vector<DialogItem*> rows;
    dialogs().GetChildren(ItemOf("LocCraft", {"Slots"})->id, rows);
    DialogItem* firstRow = rows.at(0)->FindChild("Slot");
    const auto* shown = static_cast<const Entity*>(firstRow->userPointer);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetHandle(), 0u);
    EXPECT_EQ(shown->GetParam(Active::kParamDurability), shown->ApplyModifiers(Active::kModMaxDurability, 0.0, 1));

    Click(ItemOf("LocCraft", {"Craft"}));
    CraftRequest craft;
    ASSERT_TRUE(server.WaitForRequest(craft));
    EXPECT_EQ(craft.value, kDesign);
}

TEST_F(CraftInGame, AnUpgradeableItemShowsItsUpgradesRequirementsWithoutAskingAndUpgrades)
{
    SetUpPlayer();
    DropOnDesign(kUpgradeable);
    ASSERT_TRUE(Settle());
    ASSERT_NE(DesignShown(), nullptr);
    EXPECT_EQ(DesignShown()->GetServerId(), static_cast<int32_t>(kUpgradeable));
    ExpectNoItemRequests(0, 0);
    EXPECT_EQ(Count(kMsgCraftComponentList), 0u);

    // The group's entries: 500 money, 2 of the second currency, engineering
    // 3, 4 ore (3 carried) and a shield emitter (none).
    EXPECT_EQ(Shown("NeedMoney"), "500");
    EXPECT_EQ(Colour("NeedMoney"), "yellow");
    EXPECT_EQ(Shown("NeedMoney1"), "2");
    EXPECT_EQ(Colour("NeedMoney1"), HeroValue(Hero::kSecondMoney) >= 2 ? "yellow" : "red");
    EXPECT_EQ(Shown("NeedEngineering"), "3");
    EXPECT_EQ(Colour("NeedEngineering"), HeroValue(Hero::kEngineering) >= 3 ? "yellow" : "red");
    EXPECT_EQ(Components(), "756 red x4; 753 red; - empty; - empty; - empty");
    // The preview: the item as it will be, its own state copied.
    EXPECT_EQ(Result(), std::to_string(kUpgradePrototype) + " red");

    Click(ItemOf("LocCraft", {"Craft"}));
    UpgradeItemRequest upgrade;
    ASSERT_TRUE(server.WaitForRequest(upgrade));
    EXPECT_EQ(upgrade.itemId, kUpgradeable);
    EXPECT_EQ(upgrade.value, 31u);
    EXPECT_EQ(upgrade.secondItemId, 0u);
}

TEST_F(CraftInGame, OtherItemsAreRefusedAndDeletingTheDesignEmptiesTheScreen)
{
    SetUpPlayer();
    // Ore is neither a design nor upgradeable.
    DropOnDesign(kOreStack);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DesignShown(), nullptr);
    EXPECT_EQ(Count(kMsgCraftComponentList), 0u);

    DropOnDesign(kDesign);
    CraftComponentListRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));
    SendRecipe(Recipe(5, 0, {{kOre, 2}}));
    ASSERT_EQ(Components(), "756 green x2; - empty; - empty; - empty; - empty");

    // The server's 102: the design is gone.
    Delete(kDesign);
    EXPECT_EQ(DesignShown(), nullptr);
    EXPECT_EQ(Shown("NeedMoney"), "");
    EXPECT_EQ(Shown("NeedEngineering"), "");
    EXPECT_EQ(Components(), "- empty; - empty; - empty; - empty; - empty");
    EXPECT_EQ(Result(), "- empty");
    // "Craft" has nothing to send.
    Click(ItemOf("LocCraft", {"Craft"}));
    ASSERT_TRUE(Fence());
    EXPECT_EQ(Count(kMsgCraft), 0u);
}

// The HUD's keys go on to the HUD's root; Escape stays with the screen.
std::vector<intptr_t>& HudKeys()
{
    static std::vector<intptr_t> keys;
    return keys;
}

int32_t RecordingHud(DialogItem*, uint32_t event, intptr_t a, intptr_t)
{
    if (event == kEventKeyDown)
        HudKeys().push_back(a);
    return kNotHandled;
}

TEST_F(CraftInGame, HudKeysPassThroughAndEscapeDoesNot)
{
    SetUpPlayer();
    DialogItem* hud = Root("Game");
    ASSERT_NE(hud, nullptr);
    const DialogWorker saved = hud->worker;
    hud->worker = RecordingHud;
    HudKeys().clear();
    constexpr intptr_t kKeyEscape = 6;
    constexpr intptr_t kKeyQ = 140;
    Root("LocCraft")->Call(kEventKeyDown, kKeyQ);
    Root("LocCraft")->Call(kEventKeyDown, kKeyEscape);
    hud->worker = saved;
    EXPECT_EQ(HudKeys(), std::vector<intptr_t>{kKeyQ});
}

TEST_F(CraftInGame, ABadRecipeFillsNoRowItCannotNameAndAllocatesNothingForItsCount)
{
    SetUpPlayer();
    DropOnDesign(kDesign);
    CraftComponentListRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));

    // Ids outside the prototype range, or naming no item, take no row; the
    // next pair goes to the next row all the same.
    SendRecipe(Recipe(0, 0, {{-1, 1}, {4000, 1}, {0, 1}, {kOre, 1}}));
    EXPECT_EQ(Components(), "- empty; - empty; - empty; 756 green; - empty");
    LocCraftMessage badDesign = Recipe(0, 0, {});
    badDesign.design = -1;
    SendRecipe(badDesign);
    EXPECT_EQ(Result(), "- empty");
    EXPECT_EQ(Shown("NeedEngineering"), "");

    // A count of 4,000,000,000 before two pairs.
    netkit::BitStream huge;
    huge.Write(LocCraftMessage::kId);
    huge.Write(kDesignPrototype);
    huge.WriteCompressed(uint32_t{0});
    huge.WriteCompressed(uint32_t{0});
    huge.WriteCompressed(uint32_t{4000000000u});
    for (int32_t prototype : {kOre, kRocketsPrototype}) {
        huge.Write(prototype);
        huge.WriteCompressed(uint32_t{1});
    }
    {
        engine::testing::AllocationWatch watch;
        server.Send(huge, address);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(watch.withinSmallInputLimit()) << watch.largest();
    }
    EXPECT_EQ(Components(), "756 green; 755 red; - empty; - empty; - empty");

    // Cut short at every length: what was read whole is shown, the rest is 0.
    const game::testing::MessageBytes whole =
        game::testing::BytesOf(Recipe(kHeroMoney, 0, {{kOre, 2}, {kBlasterPrototype, 1}}));
    for (size_t length = 1; length < whole.size(); ++length) {
        SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(Settle()) << length;
    }
    // Still usable.
    SendRecipe(LocCraftMessage(Recipe(kHeroMoney, 0, {{kOre, 2}, {kBlasterPrototype, 1}})));
    EXPECT_EQ(Components(), "756 green x2; 750 green; - empty; - empty; - empty");
    EXPECT_EQ(Result(), std::to_string(kPlateArmour) + " green x1");
}

TEST_F(CraftInGame, ARecipeWhileTheScreenIsClosedIsDropped)
{
    SetUpPlayer();
    ASSERT_TRUE(dialogs().CloseDialog("LocCraft"));
    Frame();
    SendRecipe(Recipe(5, 0, {{kOre, 2}}));
    ASSERT_TRUE(dialogs().OpenDialog("LocCraft"));
    EXPECT_EQ(Components(), "- empty; - empty; - empty; - empty; - empty");
    EXPECT_EQ(DesignShown(), nullptr);
}

} // namespace
