// The research screen in game: items dragged from the cargo onto its slots,
// the choices and the research read by the test server, the server's
// prices shown.

#include "game/client/ChatMessages.h"
#include "game/client/EntityMessages.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/screens/MenuDataResearchMain.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogSlider.h"
#include "tests/game/screens/InventoryScreensFixture.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kResearchInGameCity = 60;
constexpr uint32_t kResearch = 0x10;
constexpr uint32_t kSkillResearch = 0x10 | 0x1000;
// Server ids of the player's items.
constexpr uint32_t kRifle = 30;
constexpr uint32_t kSample = 31;
constexpr uint32_t kRepairModule = 32;
constexpr uint32_t kBonus = 33;
constexpr uint32_t kWrongBonus = 34;
constexpr uint32_t kResearchInGameOre = 35;
// The sample prototypes.
constexpr uint32_t kSkillModifier = 1400;
constexpr uint32_t kRangeLevel = 1404;
constexpr uint32_t kRiflePrototype = 1410;
constexpr uint32_t kSamplePrototype = 1412;
constexpr uint32_t kRepairModulePrototype = 1413;
constexpr uint32_t kStage2Bonus = 3588;
constexpr uint32_t kStage0Bonus = 3586;
constexpr uint32_t kResearchInGameOrePrototype = 756;
constexpr int32_t kWeightSlot = 12;

// The sample item kinds have no weight level: the test gives one while
// this lives.
class WeightLevel {
public:
    WeightLevel(uint32_t id, uint8_t level)
        : _prototype(const_cast<ItemPrototype*>(GetPrototypeAs<ItemPrototype>(id)))
    {
        if (_prototype)
            _prototype->SetMaxUpgradeLevel(kWeightSlot, level);
    }
    ~WeightLevel()
    {
        if (_prototype)
            _prototype->SetMaxUpgradeLevel(kWeightSlot, 0);
    }
    WeightLevel(const WeightLevel&) = delete;
    WeightLevel& operator=(const WeightLevel&) = delete;

private:
    ItemPrototype* _prototype;
};

class ResearchInGame : public inventory_testing::InventoryScreens {
protected:
    // The player's robot in a city of the services, with the items in its
    // cargo, the research screen open beside the location screen.
    void OpenResearch(uint32_t services, const std::vector<std::pair<uint32_t, uint32_t>>& items)
    {
        Script(game::testing::Created(kResearchInGameCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(20, 20));
            BitStreamWriteString(out, "");
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(services);
        }));
        ScriptPlayer();
        int32_t slot = 0;
        for (const auto& [id, prototype] : items)
            ScriptItem(id, prototype, In(kRobot, 0, slot++));
        ASSERT_TRUE(EnterGame());
        Move(kRobot, kResearchInGameCity, 0, -1);
        ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("Location") && dialogs().IsOpen("InvCargo"); }));
        Click(ItemOf("Location", {"Research"}));
        ASSERT_TRUE(dialogs().IsOpen("LocResearch"));
    }

    DialogItem* Part(std::initializer_list<const char*> path) { return ItemOf("LocResearch", path); }
    DialogImage* Picture(const char* slot) { return Part({slot, "Slot"})->AsImage(); }
    std::string Shown(const char* name)
    {
        DialogItem* item = Part({name});
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    DialogList& List() { return *dynamic_cast<DialogList*>(Part({"ListWindow", "List"})); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List().GetRowCount(); ++i)
            rows.push_back(List().GetRowText(i));
        return rows;
    }
    bool ListShown() { return Part({"ListWindow"})->IsVisible(); }
    const DlgWrk::MenuDataResearchMain& State() { return *DlgWrk::MenuDataResearchMainInstance; }
    // The sprite list a frame copied from a pattern.
    std::string Frame(const char* slot) { return Part({slot, "State"})->AsImage()->GetSpriteNames(); }
    std::string Pattern(const char* name) { return Part({name})->AsImage()->GetSpriteNames(); }

    // The cargo's item at the position dragged onto a slot of the screen.
    void DropOn(size_t cargoSlot, const char* slot) { Drag(SlotOf("InvCargo", cargoSlot), Part({slot, "Slot"})); }
    void Choose(int32_t row)
    {
        DialogButton* button = List().GetRowButton(row);
        ASSERT_NE(button, nullptr);
        // Rows take their text's height, which a test without fonts lacks:
        // the row hears the release itself.
        PointerEvent pointer;
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }

    static LocResearchMessage Answer(uint16_t percentage, uint16_t money1,
                                     std::vector<std::pair<int32_t, int32_t>> components = {},
                                     std::vector<std::pair<int32_t, int32_t>> modifiers = {})
    {
        LocResearchMessage answer;
        answer.locationId = kResearchInGameCity;
        answer.requirements.lastValue = 7;
        answer.requirements.byteValue = 1;
        answer.requirements.firstValue = percentage;
        answer.requirements.secondValue = money1;
        answer.requirements.firstList = std::move(components);
        answer.requirements.secondList = std::move(modifiers);
        return answer;
    }
    void Modify(uint32_t item, uint16_t modifier, uint8_t levels)
    {
        ModifierInsertedMessage added;
        added.modifierId = modifier;
        added.levels = levels;
        added.itemId = item;
        Send(added);
        ASSERT_TRUE(Settle());
    }
};

} // namespace

TEST_F(ResearchInGame, SkillModeListsTheTwelveSkillsForAWeaponAndNothingForARepairModule)
{
    OpenResearch(kSkillResearch, {{kRifle, kRiflePrototype}, {kRepairModule, kRepairModulePrototype}});
    EXPECT_TRUE(dialogs().GetDialogInfo("Location")->openRoot->FindChild("Research")->AsButton()->GetState()
                == DialogButton::kChecked);
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Part({"StageText"})->IsVisible());
    const size_t sent = Count(kMsgRequireUpgrade) + Count(kMsgUpgradeItem);

    DropOn(0, "SlotDesign");
    // The item stays in the cargo; nothing is asked yet.
    EXPECT_EQ(inventory_testing::InventoryScreens::Shown("InvCargo", 0), kRifle);
    EXPECT_EQ(Picture("SlotDesign")->userPointer, Find(kRifle));
    EXPECT_EQ(Frame("SlotDesign"), Pattern("SlotGreen"));
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Precision", "Extraction", "Trade", "Engineering", "Firearms",
                                                "Energy weapons", "Rockets", "Long-range weapons", "Armour",
                                                "Shields", "Hold", "Energy"}));
    EXPECT_EQ(List().rows.front().value, 18);
    EXPECT_EQ(List().rows.back().value, 29);
    EXPECT_TRUE(Part({"StageText"})->IsVisible());
    EXPECT_EQ(Shown("Stage"), "0");

    DropOn(1, "SlotDesign");
    EXPECT_EQ(Picture("SlotDesign")->userPointer, Find(kRepairModule));
    EXPECT_TRUE(Rows().empty());
    ASSERT_TRUE(Fence());
    EXPECT_EQ(Count(kMsgRequireUpgrade) + Count(kMsgUpgradeItem), sent);

    // Closing returns the location screen's button.
    Click(ItemOf("Location", {"Research"}));
    EXPECT_FALSE(dialogs().IsOpen("LocResearch"));
    EXPECT_NE(dialogs().GetDialogInfo("Location")->openRoot->FindChild("Research")->AsButton()->GetState(),
              DialogButton::kChecked);
}

TEST_F(ResearchInGame, ParameterModeListsTheLevelledSlotsAChoiceAsksTheServerAndItsPriceShows)
{
    OpenResearch(kResearch, {{kSample, kSamplePrototype}, {kRifle, kRiflePrototype}});
    WeightLevel weight(kSamplePrototype, 4);

    DropOn(0, "SlotDesign");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Weight: 0/4"}));
    EXPECT_EQ(List().rows[0].value, kWeightSlot);
    EXPECT_FALSE(Part({"StageText"})->IsVisible());

    // The rifle deals impact damage only: no energy damage row.
    DropOn(1, "SlotDesign");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Impact damage: 0/4", "Range: 0/5", "Rate of fire: 0/2",
                                                "Shot cost: 0/1"}));
    Choose(1);
    RequireUpgradeRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));
    EXPECT_EQ(asked.itemId, kRifle);
    EXPECT_EQ(asked.value, 2u);
    EXPECT_FALSE(ListShown());

    // 150 percent of the rifle's price of 100; no second currency.
    Send(Answer(150, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("NeedMoney"), "150");
    EXPECT_EQ(Shown("NeedMoney1"), "");
    EXPECT_EQ(Shown("CurrentUpgrade"), "Range: 0/5");
    EXPECT_EQ(client().interface.upgradeRequirements.locationHandle, Find(kResearchInGameCity)->GetHandle());
    EXPECT_EQ(client().interface.upgradeRequirements.lastValue, 7u);
    // The preview shows the item as it is, framed green: all is met.
    ASSERT_NE(Picture("SlotItem")->userPointer, nullptr);
    EXPECT_TRUE(Picture("SlotItem")->IsVisible());
    EXPECT_EQ(Frame("SlotItem"), Pattern("SlotGreen"));
    EXPECT_TRUE(Part({"Research"})->IsEnabled());

    // A price above the hero's money is red, and the research disabled.
    Send(Answer(1001, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("NeedMoney"), "1001");
    EXPECT_EQ(Frame("SlotItem"), Pattern("SlotRed"));
    EXPECT_FALSE(Part({"Research"})->IsEnabled());

    // "ShowList" brings the list back; a percentage of 0 leaves the price
    // empty.
    Click(Part({"ShowList"}));
    EXPECT_TRUE(ListShown());
    Send(Answer(0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("NeedMoney"), "");
}

TEST_F(ResearchInGame, AStageBonusItemWaivesThePriceAndGoesWithTheResearch)
{
    OpenResearch(kSkillResearch, {{kRifle, kRiflePrototype},
                                  {kBonus, kStage2Bonus},
                                  {kWrongBonus, kStage0Bonus},
                                  {kResearchInGameOre, kResearchInGameOrePrototype}});
    Modify(kRifle, kSkillModifier, 2);
    DropOn(0, "SlotDesign");
    EXPECT_EQ(Shown("Stage"), "2");

    // The bonus item of another stage is refused.
    DropOn(2, "SlotBonusItem");
    EXPECT_EQ(Picture("SlotBonusItem")->userPointer, nullptr);
    DropOn(1, "SlotBonusItem");
    EXPECT_EQ(Picture("SlotBonusItem")->userPointer, Find(kBonus));
    EXPECT_EQ(Frame("SlotBonusItem"), Pattern("SlotGreen"));

    Choose(3);
    RequireUpgradeRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));
    EXPECT_EQ(asked.value, 21u);
    Send(Answer(500, 7, {{static_cast<int32_t>(kResearchInGameOrePrototype), 9}}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("NeedMoney"), "");
    EXPECT_EQ(Shown("NeedMoney1"), "");
    EXPECT_FALSE(State().items.rows[0].picture->IsVisible());
    EXPECT_TRUE(Part({"Research"})->IsEnabled());
    EXPECT_TRUE(client().interface.upgradeRequirements.firstList.empty());

    Click(Part({"Research"}));
    UpgradeItemRequest research;
    ASSERT_TRUE(server.WaitForRequest(research));
    EXPECT_EQ(research.itemId, kRifle);
    EXPECT_EQ(research.value, 21u);
    EXPECT_EQ(research.secondItemId, kBonus);

    // The item reached stage 3: the bonus item no longer matches and loses
    // its picture but stays in its slot.
    Modify(kRifle, kSkillModifier, 1);
    EXPECT_EQ(Shown("Stage"), "3");
    EXPECT_EQ(Picture("SlotBonusItem")->userPointer, Find(kBonus));
    EXPECT_EQ(Picture("SlotBonusItem")->GetSpriteNames(), "");
}

TEST_F(ResearchInGame, AModifierAddedElsewhereRefreshesTheLevelsAndADeletedItemEmptiesTheSlot)
{
    OpenResearch(kResearch, {{kRifle, kRiflePrototype}});
    DropOn(0, "SlotDesign");
    EXPECT_EQ(Rows()[1], "Range: 0/5");

    Modify(kRifle, kRangeLevel, 2);
    EXPECT_EQ(Rows()[1], "Range: 2/5");

    // A preview adds the answer's modifiers to a copy of the item.
    Send(Answer(100, 0, {}, {{static_cast<int32_t>(kRangeLevel), 1}}));
    ASSERT_TRUE(Settle());
    auto* preview = static_cast<Item*>(Picture("SlotItem")->userPointer);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetModifiers().size(), 1u);
    EXPECT_EQ(preview->GetModifiers()[0].level, 3);
    EXPECT_EQ(preview->GetHandle(), 0u);

    Delete(kRifle);
    EXPECT_EQ(Picture("SlotDesign")->userPointer, nullptr);
    EXPECT_EQ(Picture("SlotDesign")->GetSpriteNames(), Pattern("SlotEmpty"));
    EXPECT_EQ(Picture("SlotItem")->userPointer, nullptr);
    EXPECT_FALSE(Part({"Research"})->IsEnabled());
    // An answer now is stored and shows nothing.
    Send(Answer(100, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown("NeedMoney"), "");
    EXPECT_EQ(client().interface.upgradeRequirements.firstValue, 100u);
}

TEST_F(ResearchInGame, TheWheelMovesTheListByOneRowOnlyOverItsRows)
{
    OpenResearch(kSkillResearch, {{kRifle, kRiflePrototype}});
    DropOn(0, "SlotDesign");
    auto* slider = dynamic_cast<DialogSlider*>(Part({"ListWindow", "List", "Slider"}));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetPosition(), 0.0f);

    PointAt(Picture("SlotDesign"));
    dialogs().OnScroll(-1);
    dialogs().OnScroll(1);
    EXPECT_EQ(slider->GetPosition(), 0.0f);

    // Over the list's window and over the list's children it moves.
    DialogItem* window = Part({"ListWindow"});
    PointAt(static_cast<float>(window->x) + 2.0f, static_cast<float>(window->y + window->h) - 2.0f);
    ASSERT_EQ(dialogs().FindItemAtCursor(), window);
    dialogs().OnScroll(1);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(List().GetScroll(), 1.0f / 12.0f);
    PointAt(slider);
    ASSERT_EQ(dialogs().FindItemAtCursor(), slider);
    dialogs().OnScroll(1);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 2.0f / 12.0f);
    dialogs().OnScroll(-1);
    dialogs().OnScroll(-1);
    dialogs().OnScroll(-1);
    EXPECT_EQ(slider->GetPosition(), 0.0f);
}

TEST_F(ResearchInGame, BadAnswersShowWhatTheyHoldAndNeverMore)
{
    OpenResearch(kResearch, {{kRifle, kRiflePrototype}, {kResearchInGameOre, kResearchInGameOrePrototype}});
    DropOn(0, "SlotDesign");
    Choose(0);
    RequireUpgradeRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));

    // Every cut of a whole answer: whatever it holds, nothing breaks.
    const game::testing::MessageBytes whole = game::testing::BytesOf(
        Answer(120, 3, {{static_cast<int32_t>(kResearchInGameOrePrototype), 1}}, {{static_cast<int32_t>(kRangeLevel), 1}}));
    for (size_t length = 1; length < whole.size(); ++length)
        SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    ASSERT_TRUE(Settle());
    // The longest cuts hold the price.
    EXPECT_EQ(Shown("NeedMoney"), "120");

    // A count of 4,000,000,000 followed by two pairs: two rows, nothing
    // large allocated. Ids outside 1..3999 fill no row but use theirs.
    netkit::BitStream huge;
    huge.Write(LocResearchMessage::kId);
    huge.WriteCompressed(kResearchInGameCity);
    huge.WriteCompressed(uint32_t{0});
    huge.Write(uint8_t{0});
    huge.WriteCompressed(uint16_t{0});
    huge.WriteCompressed(uint16_t{0});
    huge.WriteCompressed(uint32_t{4000000000u});
    for (const auto& [id, amount] : {std::pair{kResearchInGameOrePrototype, 1u}, std::pair{kResearchInGameOrePrototype, 2u}}) {
        huge.Write(static_cast<int32_t>(id));
        huge.WriteCompressed(amount);
    }
    {
        engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
        server.Send(huge, address);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(watch.withinSmallInputLimit()) << watch.largest();
    }
    ASSERT_EQ(client().interface.upgradeRequirements.firstList.size(), 2u);
    const auto& rows = State().items.rows;
    EXPECT_TRUE(rows[0].picture->IsVisible());
    EXPECT_TRUE(rows[1].picture->IsVisible());
    EXPECT_EQ(rows[1].amount->GetShownText(), "2");
    EXPECT_FALSE(rows[2].picture->IsVisible());

    Send(Answer(0, 0,
                {{-1, 1}, {4000, 1}, {static_cast<int32_t>(kResearchInGameOrePrototype), 1}},
                {{-1, 1}, {4000, 1}, {static_cast<int32_t>(kRangeLevel), -294967296}}));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(rows[0].picture->IsVisible());
    EXPECT_EQ(rows[0].picture->userPointer, nullptr);
    EXPECT_FALSE(rows[1].picture->IsVisible());
    EXPECT_TRUE(rows[2].picture->IsVisible());
    // Levels of 4,000,000,000 (-294967296 as a signed field) add the most a
    // modifier holds.
    auto* preview = static_cast<Item*>(Picture("SlotItem")->userPointer);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetModifiers().size(), 1u);
    EXPECT_EQ(preview->GetModifiers()[0].level, 15);

    // An answer naming an entity the client does not know stores handle 0.
    LocResearchMessage unknown = Answer(100, 0);
    unknown.locationId = 999;
    Send(unknown);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client().interface.upgradeRequirements.locationHandle, 0u);
    EXPECT_EQ(Shown("NeedMoney"), "100");

    // Still in working order.
    Click(Part({"ShowList"}));
    EXPECT_TRUE(ListShown());
    Choose(1);
    ASSERT_TRUE(server.WaitForRequest(asked, 1));
    EXPECT_EQ(asked.value, 2u);
}
