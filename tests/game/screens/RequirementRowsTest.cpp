/*
 * Tests the requirement-row helpers with a fixture that declares item, non-item, entity and group
 * prototypes, a robot, and a dialog holding three pattern images, two slot rows and a cost text.
 * The constructor binds the patterns and rows from the opened dialog before each test. Tests then
 * fill rows against what the robot carries, reset them, split a group into needs, colour a cost
 * text and describe a hovered slot. The destructor hands each row's picture to DestroyDisplayItem
 * once the test ends.
 */
#include "game/screens/RequirementRows.h"

#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogText.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

// The group record below names these ids by number, so "90 3" means three Bolts and "3001 12" sets
// the engineering need.
constexpr int32_t kBolt = 90;
constexpr int32_t kPlate = 91;
constexpr int32_t kCrate = 92;
constexpr int32_t kGroup = 93;
constexpr int32_t kRequirementRowsWalker = 94;
constexpr int32_t kEngineering = 3001;
constexpr int32_t kMoney = 3002;
constexpr int32_t kMoney1 = 3003;

class RequirementRowsTest : public ObjectModelTest {
protected:
    RequirementRowsTest()
    {
        AddRecords({
            PrototypeRecord("Entity", kEngineering, "Ex_HeroSkillEngineering"),
            PrototypeRecord("Entity", kMoney, "Ex_HeroMoney1"),
            PrototypeRecord("Entity", kMoney1, "Ex_HeroMoney2"),
            PrototypeRecord("Item", kBolt, "Bolt").Set("item_kind", "13").Set("max_durability", "40"),
            PrototypeRecord("Item", kPlate, "Plate").Set("item_kind", "13"),
            PrototypeRecord("Active", kCrate, "Crate"),
            // Money twice (the last counts), an empty entry, an entry that
            // is no item, the skill and two items.
            PrototypeRecord("Group", kGroup, "Needs")
                .Set("member", "3002 100")
                .Set("member", "0 7")
                .Set("member", "90 3")
                .Set("member", "92 1")
                .Set("member", "3001 12")
                .Set("member", "3002 500")
                .Set("member", "3003 2")
                .Set("member", "91 1"),
        });
        // The robot's contents are where Carry places items, and where FillRequirementRow looks to
        // decide between held and missing.
        AddRobot(PrototypeRecord("Robot", kRequirementRowsWalker, "Walker"));
        robot = Create<Robot>(GetPrototypeById(kRequirementRowsWalker));
        // Tests reach children by the dialog id plus the local Id, so Row0's Slot (Id 12) is
        // ui.Item(5012); Row1 has no Amount text.
        ui.Declare("Needs", 5000, R"(<Needs Id="5000">
<Image Name="SlotEmpty" Id="1"/><Image Name="SlotGreen" Id="2"/><Image Name="SlotRed" Id="3"/>
<Item Name="Slots" Id="10">
  <Item Name="Row0" Id="11"><Image Name="Slot" Id="12"/><Image Name="State" Id="13"/><Text Name="Amount" Id="14"/></Item>
  <Item Name="Row1" Id="21"><Image Name="Slot" Id="22"/><Image Name="State" Id="23"/></Item>
</Item>
<Text Name="Cost" Id="30"/></Needs>)");
        // The dialog must be loaded and opened before root exists for binding.
        EXPECT_TRUE(ui.Load());
        EXPECT_TRUE(ui.manager.OpenDialog("Needs"));
        root = ui.Item(5000);
        patterns = BindRequirementPatterns(root);
        // Distinct sprite names let tests read a frame's colour back as the string "green", "red"
        // or "empty".
        patterns.empty->SetSprite("empty");
        patterns.green->SetSprite("green");
        patterns.red->SetSprite("red");
        rows = BindRequirementRows(root);
    }

    ~RequirementRowsTest() override
    {
        for (const RequirementRow& row : rows)
            DestroyDisplayItem(row.picture);
    }

    // Each call adds a separate stack, so carrying 2 and then 1 Bolt gives three held across two
    // items.
    void Carry(int32_t prototype, uint32_t stack)
    {
        Item* item = Create<Item>(GetPrototypeById(prototype));
        item->SetParam(Item::kParamStack, stack, false);
        // Place kind 0: the contents.
        robot->GetContents(0, 0)->push_back(item->GetHandle());
    }

    // Null when the row's picture holds no item.
    const Item* Shown(size_t row) const { return static_cast<const Item*>(rows[row].picture->userPointer); }

    game::testing::UiFixture ui;
    Robot* robot = nullptr;
    DialogItem* root = nullptr;
    RequirementPatterns patterns;
    std::vector<RequirementRow> rows;
};

TEST_F(RequirementRowsTest, RowsBindFromTheSlotsChildrenInOrder)
{
    // Rows follow the order of the Slots children; Row1 binds a null amount because it has no
    // Amount text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].picture, ui.Item(5012));
    EXPECT_EQ(rows[0].frame, ui.Item(5013));
    EXPECT_EQ(rows[0].amount, ui.Item(5014));
    EXPECT_EQ(rows[1].picture, ui.Item(5022));
    EXPECT_EQ(rows[1].amount, nullptr);
    // A null root yields no rows rather than failing.
    EXPECT_TRUE(BindRequirementRows(nullptr).empty());
}

TEST_F(RequirementRowsTest, AFilledRowShowsADisplayInstanceColouredByTheRobotsContents)
{
    Carry(kBolt, 2);
    Carry(kBolt, 1);
    // Three held (two stacks): met, amount shown and set on the instance.
    EXPECT_EQ(FillRequirementRow(rows[0], kBolt, 3, robot, patterns), RequirementFill::kHeld);
    ASSERT_NE(Shown(0), nullptr);
    EXPECT_EQ(Shown(0)->GetStackAmount(), 3u);
    // The 40 comes from Bolt's max_durability.
    EXPECT_EQ(Shown(0)->GetParam(Active::kParamDurability), 40.0);
    EXPECT_EQ(Shown(0)->GetHandle(), 0u);
    EXPECT_EQ(rows[0].amount->GetShownText(), "3");
    EXPECT_TRUE(rows[0].amount->IsVisible());
    EXPECT_TRUE(rows[0].picture->IsVisible());
    EXPECT_EQ(rows[0].frame->GetSpriteNames(), "green");

    // One more than held: red; an amount of 1 shows no text.
    EXPECT_EQ(FillRequirementRow(rows[0], kBolt, 4, robot, patterns), RequirementFill::kMissing);
    EXPECT_EQ(rows[0].frame->GetSpriteNames(), "red");
    // Reset between fills so the row starts from the empty pattern.
    ResetRequirementRow(rows[0], patterns);
    EXPECT_EQ(FillRequirementRow(rows[0], kPlate, 1, robot, patterns), RequirementFill::kMissing);
    EXPECT_FALSE(rows[0].amount->IsVisible());
    EXPECT_EQ(Shown(0)->GetStackAmount(), 1u);

    ResetRequirementRow(rows[0], patterns);
    EXPECT_EQ(Shown(0), nullptr);
    EXPECT_FALSE(rows[0].picture->IsVisible());
    EXPECT_EQ(rows[0].frame->GetSpriteNames(), "empty");
}

TEST_F(RequirementRowsTest, IdsNamingNoItemPrototypeFillNothing)
{
    // Crate is an Active, not an Item; 4000 names no prototype; 0xFFFFFFFF and -1 fall outside the
    // int32 range of ids. Each one leaves the row empty.
    for (int64_t id : {int64_t{kCrate}, int64_t{4000}, int64_t{0xFFFFFFFF}, int64_t{-1}}) {
        EXPECT_EQ(FillRequirementRow(rows[1], id, 2, robot, patterns), RequirementFill::kNoItem) << id;
        EXPECT_EQ(Shown(1), nullptr) << id;
    }
}

TEST_F(RequirementRowsTest, AGroupSplitsIntoSkillCurrenciesAndItems)
{
    GroupRequirements needs;
    // Expected split: engineering 12 from "3001 12", money 500 from the later 3002 entry, money1
    // 2, and items Bolt then Plate in record order. "0 7" and the Crate entry are dropped.
    ASSERT_TRUE(ReadGroupRequirements(kGroup, needs));
    EXPECT_EQ(needs.engineering, 12);
    EXPECT_EQ(needs.money, 500);
    EXPECT_EQ(needs.money1, 2);
    ASSERT_EQ(needs.items.size(), 2u);
    EXPECT_EQ(needs.items[0].prototypeId, kBolt);
    EXPECT_EQ(needs.items[0].amount, 3);
    EXPECT_EQ(needs.items[1].prototypeId, kPlate);

    // A plain item, 0, an unknown id and an out-of-range id all fail to read as a group.
    for (int64_t id : {int64_t{kBolt}, int64_t{0}, int64_t{4000}, int64_t{0xFFFFFFFF}})
        EXPECT_FALSE(ReadGroupRequirements(id, needs)) << id;
}

TEST_F(RequirementRowsTest, ARequirementTextIsYellowWhenMetAndRedAboveWhatIsHeld)
{
    auto* cost = ui.Item(5030)->AsText();
    // The call returns true when the required figure is no more than held, so 100 against 100.0 is
    // met with green 1, while 101 turns red.
    EXPECT_TRUE(ShowRequirementText(cost, 100, 100.0));
    EXPECT_EQ(cost->GetShownText(), "100");
    EXPECT_EQ(cost->GetTextColor().g, 1.0f);
    EXPECT_FALSE(ShowRequirementText(cost, 101, 100.0));
    EXPECT_EQ(cost->GetTextColor().g, 0.0f);
    EXPECT_EQ(cost->GetTextColor().r, 1.0f);
    // Beyond 32 bits the figure is printed whole.
    EXPECT_FALSE(ShowRequirementText(cost, 4000000000, 100.0));
    EXPECT_EQ(cost->GetShownText(), "4000000000");
    ClearRequirementText(cost);
    EXPECT_EQ(cost->GetShownText(), "");
}

TEST_F(RequirementRowsTest, OnlyASlotPictureCarryingAnItemDescribesIt)
{
    auto* text = ui.Item(5030)->AsText();
    // DescribeHoveredSlot takes the target text as an intptr_t argument.
    const auto textArgument = reinterpret_cast<intptr_t>(text);
    // Before any fill, the slot picture carries no item, so nothing is described and the call
    // returns 0.
    EXPECT_EQ(DescribeHoveredSlot(ui.manager, textArgument, 5012), 0);
    FillRequirementRow(rows[0], kBolt, 1, robot, patterns);
    EXPECT_EQ(DescribeHoveredSlot(ui.manager, textArgument, 5012), 1);
    EXPECT_NE(text->GetSourceText().find("Bolt"), std::string::npos) << text->GetSourceText();
    // The frame beside it carries nothing; an unknown id names nothing.
    EXPECT_EQ(DescribeHoveredSlot(ui.manager, textArgument, 5013), 0);
    EXPECT_EQ(DescribeHoveredSlot(ui.manager, textArgument, 4242), 0);
}

} // namespace
