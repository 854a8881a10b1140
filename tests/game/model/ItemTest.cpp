/*
 * Tests Item entities made from prototypes the fixture reads from records: the values and full
 * magazine a weapon starts with, modifier bonuses and their level limits, which items merge, the
 * description text, and the repair price. The fixture constructor stores every record before a
 * test body runs, so NewItem and AddModifier can find each one by id. Describe has the item write
 * into a fresh DialogText on the fixture's dialog manager and returns the source text, which the
 * tests search for keys and numbers.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

// Ids of this file's records; the 3999 in the level test matches none of them.
constexpr int32_t kGun = 70;
constexpr int32_t kBook = 71;
constexpr int32_t kItemOre = 72;
constexpr int32_t kSharp = 73;
constexpr int32_t kExact = 74;
constexpr int32_t kOddName = 75;
constexpr int32_t kItemCrate = 76;
constexpr int32_t kDust = 77;

// A weapon: impact 10-100, energy 0, range 5-50, shot cost 4, fire time
// 500 ms, magazine 30.
PrototypeRecord Gun(int32_t id, const char* name, const char* fireTime)
{
    // The guns share one value list and differ only in their name and the final word, the fire
    // time.
    return PrototypeRecord("Item", static_cast<uint32_t>(id), name)
        .Set("item_kind", "1")
        .Set("slot_category", "1")
        .Set("weight", "7")
        .Set("cost", "200")
        .Set("robot_case", "0")
        .Set("max_durability", "80")
        .Set("values", std::string("10 100 0 0 4 0 0 5 50 0 0 1 0 0 30 0 0 0 0 0 2.5 ") + fireTime);
}

class ItemTest : public ObjectModelTest {
protected:
    ItemTest()
    {
        AddRecords({
            Gun(kGun, "Gun", "500"),
            Gun(kOddName, "100% %s %n", "0"),
            PrototypeRecord("Item", kBook, "Book").Set("item_kind", "20").Set("values", "0 0 3"),
            PrototypeRecord("Item", kItemOre, "Ore").Set("item_kind", "13").Set("weight", "10"),
            PrototypeRecord("Modifier", kSharp, "Sharp").Set("bonus", "34 1 5").Set("bonus", "34 2 10"),
            PrototypeRecord("Modifier", kExact, "Exact").Set("bonus", "34 0 7"),
            PrototypeRecord("Active", kItemCrate, "Crate"),
            PrototypeRecord("Item", kDust, "Dust").Set("item_kind", "13").Set("max_durability", "0").Set("cost", "100"),
        });
    }

    Item* NewItem(int32_t id) { return Create<Item>(GetPrototypeById(id)); }

    std::string Describe(const Item& item, bool singlePiece)
    {
        DialogText text(dialogs);
        item.Describe(text, singlePiece);
        return text.GetSourceText();
    }

    DialogManager dialogs;
};

TEST_F(ItemTest, APrototypeGivesItsValuesAndAFullMagazine)
{
    Item* gun = NewItem(kGun);
    const ItemPrototype* prototype = gun->GetItemPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetWeaponType(), 1);
    EXPECT_EQ(prototype->GetMagazineSize(), 30);
    EXPECT_EQ(prototype->GetFireTime(), 500);
    EXPECT_EQ(prototype->GetWordFloat(7), 2.5f);
    EXPECT_EQ(prototype->GetWordFloat(18), -1.0f);
    EXPECT_EQ(gun->GetMagazineCount(), 30);
    EXPECT_EQ(gun->GetCooldown(), 12);
    EXPECT_EQ(gun->GetStackAmount(), 1u);
    EXPECT_EQ(gun->ApplyModifiers(33, 0.0, 1), 10.0);
    EXPECT_EQ(gun->ApplyModifiers(38, 1.0, 0), 51.0);
    // Another kind's parameter passes the value through.
    EXPECT_EQ(gun->ApplyModifiers(46, 3.0, 1), 3.0);
    EXPECT_EQ(gun->ApplyModifiers(55, 3.0, 0), 0.0);
    // ConsumeOne returns the rounds left: 30 - 1 = 29.
    EXPECT_EQ(gun->ConsumeOne(), 29);
}

TEST_F(ItemTest, BonusesApplyPercentThenAddAndASetWins)
{
    Item* gun = NewItem(kGun);
    ASSERT_TRUE(gun->AddModifier(kSharp, 1));
    // Sharp adds 10 percent and then 5 to parameter 34, so 100 becomes 110 and then 115.
    EXPECT_DOUBLE_EQ(gun->ApplyModifiers(34, 0.0, 1), 115.0);
    EXPECT_DOUBLE_EQ(gun->ApplyModifiers(34, 0.0, 0), 100.0);
    // The minimum is limited to the modified maximum.
    ASSERT_TRUE(gun->AddModifier(kExact, 1));
    // Exact sets 34 to 7, overriding both of Sharp's bonuses, and parameter 33, which is 10 on its
    // own, is capped to that 7.
    EXPECT_DOUBLE_EQ(gun->ApplyModifiers(34, 0.0, 1), 7.0);
    EXPECT_DOUBLE_EQ(gun->ApplyModifiers(33, 0.0, 1), 7.0);
    std::string text;
    // The text goes into the string whose address is the first event argument, for the parameter
    // given as the second.
    gun->HandleEvent(kEntityBonusText, reinterpret_cast<intptr_t>(&text), 34);
    EXPECT_EQ(text, " +10^ +5 =+7");
}

TEST_F(ItemTest, ModifierLevelsStopAtFifteenAndAreRemovedEntryByEntry)
{
    Item* gun = NewItem(kGun);
    std::vector<std::string> log;
    game::testing::RecordingObserver observer(gun, "gun", log);
    // A level of 20 is stored as 15, and adding the same modifier again keeps one entry at 15, not
    // 18.
    ASSERT_TRUE(gun->AddModifier(kSharp, 20));
    ASSERT_EQ(gun->GetModifiers().size(), 1u);
    EXPECT_EQ(gun->GetModifiers()[0].level, 15);
    ASSERT_TRUE(gun->AddModifier(kSharp, 3));
    EXPECT_EQ(gun->GetModifiers()[0].level, 15);
    // An Active prototype and an unknown id are both refused and leave the list unchanged.
    EXPECT_FALSE(gun->AddModifier(kItemCrate, 1));
    EXPECT_FALSE(gun->AddModifier(3999, 1));
    EXPECT_EQ(gun->GetModifiers().size(), 1u);

    Item* other = NewItem(kGun);
    ASSERT_TRUE(other->AddModifier(kExact, 5));
    EXPECT_TRUE(other->RemoveModifier(kExact, 3));
    ASSERT_EQ(other->GetModifiers().size(), 1u);
    EXPECT_EQ(other->GetModifiers()[0].level, 2);
    // Removing 4 levels when only 2 are left returns false, yet the entry is still dropped.
    EXPECT_FALSE(other->RemoveModifier(kExact, 4));
    EXPECT_TRUE(other->GetModifiers().empty());
    // Only the gun is observed, and its four add calls left two entries in the log.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ItemTest, ItemsMergeOnlyWhenEverythingMatches)
{
    Item* a = NewItem(kGun);
    Item* b = NewItem(kGun);
    // Each step below breaks or restores one thing that two items must share: the magazine count,
    // the modifiers or the binding.
    EXPECT_TRUE(a->CanMergeWith(*b));
    b->ConsumeOne();
    EXPECT_FALSE(a->CanMergeWith(*b));
    a->ConsumeOne();
    a->AddModifier(kSharp, 1);
    EXPECT_FALSE(a->CanMergeWith(*b));
    b->AddModifier(kSharp, 1);
    EXPECT_TRUE(a->CanMergeWith(*b));
    b->SetBinding(3);
    EXPECT_FALSE(a->CanMergeWith(*b));
    EXPECT_FALSE(a->CanMergeWith(*NewItem(kItemOre)));
}

TEST_F(ItemTest, DescriptionsShowStacksBrokenItemsAndLiteralNames)
{
    Item* ore = NewItem(kItemOre);
    ore->SetParam(Item::kParamStack, 5, false);
    EXPECT_NE(Describe(*ore, false).find(" 10/50"), std::string::npos);
    const std::string single = Describe(*ore, true);
    EXPECT_NE(single.find(" 50"), std::string::npos);
    EXPECT_EQ(single.find("10/50"), std::string::npos);
    // A negative stack is not kept: the amount reads back as 1.
    ore->SetParam(Item::kParamStack, -3, false);
    EXPECT_EQ(ore->GetStackAmount(), 1u);

    Item* gun = NewItem(kGun);
    // Durability 1 of the gun's 80 gives the broke key instead of the health line.
    gun->SetParam(Active::kParamDurability, 1, false);
    const std::string broken = Describe(*gun, false);
    EXPECT_NE(broken.find("game_item_broke"), std::string::npos);
    EXPECT_EQ(broken.find("game_item_health"), std::string::npos);
    // Robot case 0 writes no case line; 500 ms are 120 shots a minute.
    EXPECT_EQ(broken.find("robot_case"), std::string::npos);
    EXPECT_NE(broken.find(" 120"), std::string::npos);

    Item* book = NewItem(kBook);
    // The book's record sets no max_durability; at durability 1 it is not broken and shows 1/100.
    book->SetParam(Active::kParamDurability, 1, false);
    const std::string book1 = Describe(*book, false);
    EXPECT_EQ(book1.find("game_item_broke"), std::string::npos);
    EXPECT_NE(book1.find(" 1/100"), std::string::npos);

    // A fire time of 0 has no shots per minute; the name is shown as it is.
    Item* odd = NewItem(kOddName);
    const std::string oddText = Describe(*odd, false);
    EXPECT_EQ(oddText.find("game_item_weapon_firetime"), std::string::npos);
    // Calling rfind from position 0 tests a prefix: the text must start with the name, its % signs
    // as written, followed by a literal backslash and n.
    EXPECT_EQ(oddText.rfind("100% %s %n\\n", 0), 0u) << oddText;
}

TEST_F(ItemTest, RepairPriceSkipsItemsWithoutAMaximum)
{
    Item* gun = NewItem(kGun);
    gun->SetParam(Active::kParamDurability, 40, false);
    Item* dust = NewItem(kDust);
    // Half the durability of a gun worth 200: 0.5 x 50 x 2; dust has no
    // maximum to measure against.
    EXPECT_DOUBLE_EQ(ComputeItemsRepairPrice({gun->GetHandle(), 0, 12345, dust->GetHandle()}, world), 50.0);
}

} // namespace
