/*
 * Tests the paging of a container's contents into a panel's slot images: which handle each slot is
 * told to show, the SlotItemData each slot's user pointer receives, and when the previous and next
 * buttons show. The fixture declares one dialog with five slot images, the two buttons and two
 * robot slots. It registers workers that record into the shared shown() map what each slot was
 * given. A test sets a bag's content list, calls a fill function, then reads the map, the data
 * array and the buttons' flags. Other tests cover the page count, the shop's sorted page, a trade
 * filling two panels, slot acceptance and item icons.
 */
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Robot.h"
#include "game/screens/InventoryPanel.h"
#include "game/screens/SlotItemData.h"
#include "game/screens/SlotPages.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using object_model_testing::ObjectModelTest;

// What each slot image was last told to show: the handle of its query 14.
std::map<std::string, intptr_t>& shown()
{
    // This function-local static is shared by both workers and every test. The fixture clears it
    // after opening the dialog, so entries come only from a test's own fills.
    static std::map<std::string, intptr_t> s_shown;
    return s_shown;
}

int32_t slotWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Only the set-item query is recorded, keyed by the item's name. Every event still reaches the
    // default worker.
    if (event == kEventScreenQuery && a == kInvQuerySetItem)
        shown()[item->name] = p;
    return DialogItemDefaultWorker(item, event, a, p);
}

// A robot slot notes the handle its user pointer holds when refreshed.
int32_t robotSlotWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Robot slots get their entity through the user pointer rather than a query, so the pointer's
    // value is what gets recorded on refresh.
    if (event == kEventRefresh)
        shown()[item->name] = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(item->userPointer));
    return DialogItemDefaultWorker(item, event, a, p);
}

constexpr int32_t kBag = 3100;
constexpr int32_t kSlotPagesGun = 3101;
constexpr int32_t kArmour = 3102;
constexpr int32_t kWalker = 3103;
constexpr int32_t kTool = 3104;
// These are global ids: the dialog's 5000 plus the local ids 10 and 11. In the same way, S0 to S4
// are 5001 to 5005 and the robot slots are 5012 and 5013.
constexpr int32_t kPrevious = 5010;
constexpr int32_t kNext = 5011;

class SlotPagesTest : public ObjectModelTest {
protected:
    SlotPagesTest()
    {
        // Gun is kind 1 with category 3 and icon 7, Armour is kind 2 with no icon, and Tool is
        // kind 14. Gun and Armour both cost 10, which the shop test multiplies by stack.
        AddRecords({
            PrototypeRecord("Item", kSlotPagesGun, "Gun")
                .Set("item_kind", "1")
                .Set("slot_category", "3")
                .Set("cost", "10")
                .Set("icon", "7"),
            PrototypeRecord("Item", kArmour, "Armour").Set("item_kind", "2").Set("cost", "10"),
            PrototypeRecord("Item", kTool, "Tool").Set("item_kind", "14"),
        });
        AddActive(PrototypeRecord("Active", kBag, "Bag"));
        AddRobot(PrototypeRecord("Robot", kWalker, "Walker"));
        bag = Create<Active>(GetPrototypeById(kBag));
        // The workers are registered by name before the declaration loads, because its markup
        // names them in Worker attributes.
        ui.manager.GetWorkers().Add("Slot", slotWorker);
        ui.manager.GetWorkers().Add("RobotSlot", robotSlotWorker);
        ui.Declare("Inv", 5000, R"(<Inv Id="5000"><Item Name="S0" Id="1" Worker="Slot"/><Item Name="S1" Id="2" Worker="Slot"/>
<Item Name="S2" Id="3" Worker="Slot"/><Item Name="S3" Id="4" Worker="Slot"/><Item Name="S4" Id="5" Worker="Slot"/>
<Item Name="Previous" Id="10"/><Item Name="Next" Id="11"/>
<Item Name="RobotPart" Id="12" Worker="RobotSlot"/><Item Name="RobotSelf" Id="13" Worker="RobotSlot"/></Inv>)");
        EXPECT_TRUE(ui.Load());
        EXPECT_TRUE(ui.manager.OpenDialog("Inv"));
        panel.Init();
        for (int32_t id = 5001; id <= 5005; ++id) {
            DialogItem* slot = ui.Item(id);
            // Each slot's user pointer is its SlotItemData entry, which the fill functions write
            // and the tests read back through data.
            slot->userPointer = &data[id - 5001];
            panel.slots.push_back(slot);
        }
        shown().clear();
    }

    // Members are destroyed in reverse order, so data goes before ui. Clearing the pointers keeps
    // dialog items from holding addresses of destroyed entries, and it drops the raw handle the
    // trade test plants in a robot slot.
    ~SlotPagesTest() override
    {
        for (DialogItem* slot : panel.slots)
            slot->userPointer = nullptr;
        for (int32_t id : {5012, 5013})
            ui.Item(id)->userPointer = nullptr;
    }

    uint32_t NewItem(int32_t prototype = kSlotPagesGun, uint32_t stack = 1)
    {
        Item* item = Create<Item>(GetPrototypeById(prototype));
        item->SetParam(Item::kParamStack, stack, false);
        return item->GetHandle();
    }
    // Returns a reference to the bag's content list, so assigning to it replaces the contents
    // directly; 0 marks a free place.
    std::vector<uint32_t>& Contents() { return *bag->GetContents(kPlaceContents, 0); }
    // The bag's contents: a new item for each 1, a free place for each 0.
    void FillContents(const std::vector<int>& layout)
    {
        std::vector<uint32_t> list;
        for (const int entry : layout)
            list.push_back(entry ? NewItem() : 0);
        Contents() = list;
    }
    bool Shown(int32_t id) const
    {
        const uint32_t both = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
        // Shown needs both flags and Hidden needs neither, so an item with only one flag fails
        // both checks.
        return (ui.Item(id)->flags & both) == both;
    }
    bool Hidden(int32_t id) const
    {
        return (ui.Item(id)->flags & (DialogItem::kFlagVisible | DialogItem::kFlagEnabled)) == 0;
    }
    void Fill() { FillSlotPage(*bag, kPlaceContents, panel, ui.manager, kPrevious, kNext, 0); }

    game::testing::UiFixture ui;
    Active* bag = nullptr;
    InventoryPanel panel;
    SlotItemData data[5];
};

TEST_F(SlotPagesTest, APageBeyondTheListFallsBackToTheLastOneAndPadsWithFreeSlots)
{
    std::vector<uint32_t> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(NewItem());
    Contents() = items;
    // Seven items on five slots make page 0 (items 0 to 4) and page 1 (items 5 and 6), so page 3
    // falls back to 1.
    panel.page = 3;
    Fill();
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(shown()["S0"], static_cast<intptr_t>(items[5]));
    EXPECT_EQ(shown()["S1"], static_cast<intptr_t>(items[6]));
    for (const char* free : {"S2", "S3", "S4"})
        EXPECT_EQ(shown()[free], 0) << free;
    // Free slots past the list's end still get consecutive indexes, 7 to 9.
    const int32_t indexes[5] = {5, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(data[i].slotIndex, indexes[i]);
        EXPECT_EQ(data[i].container, bag->GetHandle());
        EXPECT_EQ(data[i].acceptedType, 9);
    }
    EXPECT_TRUE(Shown(kPrevious));
    EXPECT_TRUE(Hidden(kNext));
}

TEST_F(SlotPagesTest, NextShowsWhenTheListEndsWithAFullPageOrMoreItemsFollow)
{
    struct Case {
        const char* name;
        std::vector<int> layout; // 1 an item, 0 a free place
        int32_t page;
        bool next;
    };
    // In the third case, page 0 covers indexes 0 to 4 and an item sits at 6, so Next shows. In the
    // fourth, only free places follow, so Next hides. A list ending on a full page shows Next even
    // with nothing after it.
    const Case cases[] = {
        {"ends with a full page", {1, 1, 1, 1, 1}, 0, true},
        {"ends with two full pages", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, true},
        {"free places, an item after the page", {1, 0, 1, 0, 1, 0, 1}, 0, true},
        {"free places, only free places after", {1, 0, 1, 0, 1, 0, 0}, 0, false},
        {"short list", {1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        FillContents(c.layout);
        panel.page = c.page;
        Fill();
        EXPECT_EQ(Shown(kNext), c.next) << c.name;
        EXPECT_EQ(Hidden(kNext), !c.next) << c.name;
        EXPECT_EQ(Shown(kPrevious), c.page > 0) << c.name;
    }
}

TEST_F(SlotPagesTest, FreePlacesShowAtTheirOwnIndexAndOtherKindsAreSkipped)
{
    Robot* robot = Create<Robot>(GetPrototypeById(kWalker));
    const uint32_t first = NewItem();
    const uint32_t second = NewItem();
    // The robot and the 0xDEAD handle take no slot. The free place at index 2 does take one,
    // showing 0.
    Contents() = {first, robot->GetHandle(), 0, 0xDEAD, second};
    Fill();
    EXPECT_EQ(shown()["S0"], static_cast<intptr_t>(first));
    EXPECT_EQ(data[0].slotIndex, 0);
    EXPECT_EQ(shown()["S1"], 0);
    EXPECT_EQ(data[1].slotIndex, 2);
    EXPECT_EQ(shown()["S2"], static_cast<intptr_t>(second));
    EXPECT_EQ(data[2].slotIndex, 4);
    // The fourth slot runs past the five-entry list and gets index 5.
    EXPECT_EQ(data[3].slotIndex, 5);

    // A move into the free place takes that index at once.
    const uint32_t moved = NewItem();
    // This returns the first free index, 2, and writes the item there. For the 0xDEAD container it
    // gives -1.
    EXPECT_EQ(PlaceInFreeContentSlot(moved, bag->GetHandle(), kPlaceContents), 2);
    EXPECT_EQ(Contents()[2], moved);
    EXPECT_EQ(PlaceInFreeContentSlot(moved, 0xDEAD, kPlaceContents), -1);
}

TEST_F(SlotPagesTest, WithoutSlotImagesNothingShowsAndOnePageCounts)
{
    Contents() = {NewItem(), NewItem()};
    panel.slots.clear();
    Fill();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(Hidden(kPrevious));
    EXPECT_TRUE(Hidden(kNext));
    // With no slot images the count is still 1.
    EXPECT_EQ(CountSlotPages(*bag, panel), 1);
}

TEST_F(SlotPagesTest, TrailingFreePlacesAddNoPage)
{
    struct Case {
        std::vector<int> layout;
        int32_t page;
        int32_t pages;
    };
    // In the fifth case the second item sits at index 6, on page 1, and the free places after it
    // add no page. The last case shows the count also depends on panel.page: one item at page 3
    // counts 2.
    const Case cases[] = {
        {{}, 0, 1},
        {{1, 1, 1, 1, 1}, 0, 1},
        {{1, 1, 1, 1, 1, 0, 0, 0}, 0, 1},
        {{1, 1, 1, 1, 1, 1}, 0, 2},
        {{1, 0, 0, 0, 0, 0, 1, 0, 0}, 0, 2},
        {{1}, 3, 2},
    };
    for (const Case& c : cases) {
        FillContents(c.layout);
        panel.page = c.page;
        EXPECT_EQ(CountSlotPages(*bag, panel), c.pages) << c.layout.size();
    }
}

TEST_F(SlotPagesTest, TheShopOrdersByTypeThenStackTimesPriceKeepingTies)
{
    const uint32_t armour = NewItem(kArmour, 1);
    const uint32_t bigGuns = NewItem(kSlotPagesGun, 5);
    const uint32_t gunA = NewItem(kSlotPagesGun, 2);
    const uint32_t gunB = NewItem(kSlotPagesGun, 2);
    // Values are stack × cost: armour 1 × 10 = 10, bigGuns 5 × 10 = 50, and gunA and gunB 2 × 10 =
    // 20 each. Kind 1 sorts before kind 2, so the tied guns come first in list order, then
    // bigGuns, then the armour. The free place is dropped.
    Contents() = {armour, 0, bigGuns, gunA, gunB};
    panel.page = 0;
    FillShopSlotPage(*bag, 0, panel, ui.manager, kPrevious, kNext);
    EXPECT_EQ(shown()["S0"], static_cast<intptr_t>(gunA));
    EXPECT_EQ(shown()["S1"], static_cast<intptr_t>(gunB));
    EXPECT_EQ(shown()["S2"], static_cast<intptr_t>(bigGuns));
    EXPECT_EQ(shown()["S3"], static_cast<intptr_t>(armour));
    // Shop slot indexes stay the content positions (gunA was at 3, armour at 0). An unfilled shop
    // slot gets -1 rather than a continuing index.
    EXPECT_EQ(data[0].slotIndex, 3);
    EXPECT_EQ(data[3].slotIndex, 0);
    EXPECT_EQ(shown()["S4"], 0);
    EXPECT_EQ(data[4].slotIndex, -1);
    EXPECT_TRUE(Hidden(kNext));

    // Category 2 (types 2 and 3) holds the armour only.
    shown().clear();
    FillShopSlotPage(*bag, 2, panel, ui.manager, kPrevious, kNext);
    EXPECT_EQ(shown()["S0"], static_cast<intptr_t>(armour));
    EXPECT_EQ(data[1].slotIndex, -1);
}

TEST_F(SlotPagesTest, SlotsTakeItemsByAcceptMode)
{
    const Entity* gun = GetEntityByHandle(NewItem(kSlotPagesGun));
    const Entity* armour = GetEntityByHandle(NewItem(kArmour));
    SlotItemData slot;
    struct Case {
        int32_t mode;
        int32_t type;
        bool gun;
        bool armour;
    };
    // Mode 1 with type 3 takes only the gun, whose slot_category is 3; the armour has none.
    for (const Case& c : {Case{0, 9, true, true}, Case{1, 9, true, true}, Case{1, 3, true, false},
                          Case{2, 9, false, false}, Case{4, 9, false, false}, Case{7, 3, true, true}}) {
        slot.acceptMode = c.mode;
        slot.acceptedType = c.type;
        EXPECT_EQ(SlotAcceptsItem(slot, *static_cast<const Active*>(gun)), c.gun) << c.mode << " " << c.type;
        EXPECT_EQ(SlotAcceptsItem(slot, *static_cast<const Active*>(armour)), c.armour) << c.mode;
    }
}

TEST_F(SlotPagesTest, TheItemImageIsTheIconOfALiveActivesPrototype)
{
    const uint32_t gun = NewItem(kSlotPagesGun);
    EXPECT_EQ(GetItemImageIndex(gun), 7);
    EXPECT_EQ(GetItemImageIndex(NewItem(kArmour)), 0);
    EXPECT_EQ(GetItemImageIndex(0), 0);
    // The offset handle gives 0, as does the armour, whose prototype sets no icon.
    EXPECT_EQ(GetItemImageIndex(gun + 0x1000), 0);
}

TEST_F(SlotPagesTest, ATradeShowsEachSidesGoodsAndRobot)
{
    Active* partner = Create<Active>(GetPrototypeById(kBag));
    const uint32_t gun = NewItem(kSlotPagesGun);
    const uint32_t robot = Create<Robot>(GetPrototypeById(kWalker))->GetHandle();
    // The tool (type 14) may not change hands and the robot shows in its own slot.
    *partner->GetContents(kPlaceContents, 0) = {gun, NewItem(kTool), 0, robot};
    const uint32_t armour = NewItem(kArmour);
    const uint32_t ownGun = NewItem(kSlotPagesGun);
    Contents() = {armour, ownGun};

    InventoryPanel partnerPanel;
    partnerPanel.slots = {panel.slots[0], panel.slots[1]};
    InventoryPanel ownPanel;
    ownPanel.slots = {panel.slots[2], panel.slots[3], panel.slots[4]};
    // A stale value is planted in the own robot slot so the test can see the fill clear it.
    ui.Item(5013)->userPointer = reinterpret_cast<void*>(uintptr_t{99});
    // The partner side takes the page buttons; the own side passes 0 for both. Each side has its
    // own panel and robot slot.
    FillTradeSlotPages({partner, &partnerPanel, kPrevious, kNext, ui.Item(5012)},
                       {bag, &ownPanel, 0, 0, ui.Item(5013)}, ui.manager);

    EXPECT_EQ(shown()["S0"], static_cast<intptr_t>(gun));
    EXPECT_EQ(shown()["S1"], 0);
    EXPECT_EQ(data[0].slotIndex, 0);
    EXPECT_EQ(data[1].slotIndex, 2);
    EXPECT_EQ(data[0].container, partner->GetHandle());
    EXPECT_TRUE(Hidden(kPrevious));
    EXPECT_TRUE(Hidden(kNext));
    EXPECT_EQ(shown()["RobotPart"], static_cast<intptr_t>(robot));

    EXPECT_EQ(shown()["S2"], static_cast<intptr_t>(armour));
    EXPECT_EQ(shown()["S3"], static_cast<intptr_t>(ownGun));
    EXPECT_EQ(shown()["S4"], 0);
    // The own list has two entries, so its third slot continues at index 2.
    EXPECT_EQ(data[4].slotIndex, 2);
    EXPECT_EQ(data[2].container, bag->GetHandle());
    // No robot among the own goods clears the slot's earlier one.
    EXPECT_EQ(shown()["RobotSelf"], 0);
}

} // namespace
