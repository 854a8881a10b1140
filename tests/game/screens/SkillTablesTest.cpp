/*
 * Checks the skill tables: the fixed map from upgrade slot to parameter and text key, the maximum
 * level each slot reads from an item prototype's values, and what modifiers add to an item. The
 * fixture registers a kind-18 item whose five values fill slots 13 to 17. It also registers two
 * weapons that differ only in the five bytes WeaponValues splices in, and two modifiers. Tests
 * create items from these prototypes and add modifiers at a level that scales their bonuses.
 */
#include "game/screens/SkillTables.h"

#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"

#include "tests/game/model/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace object_model_testing;

namespace {

constexpr int32_t kLevels = 80;
constexpr int32_t kPlainGun = 81;
constexpr int32_t kLevelledGun = 82;
constexpr int32_t kSkillAndOther = 83;
constexpr int32_t kEnergyUp = 84;

// Weapon values in the layout's order; the five bytes sit at 5, 6, 9, 10
// and 21.
std::string WeaponValues(const char* bytes[5])
{
    // The literal pieces keep each spliced byte as its own space-separated token, so the none and
    // some arrays change only those five values.
    return std::string("10 100 0 0 4 ") + bytes[0] + " " + bytes[1] + " 5 50 " + bytes[2] + " " + bytes[3] +
           " 1 0 0 30 0 0 0 0 0 2.5 500 " + bytes[4];
}

class SkillTablesTest : public ObjectModelTest {
protected:
    SkillTablesTest()
    {
        const char* none[5] = {"0", "0", "0", "0", "0"};
        // Read back through slots 0 to 4, these give the maximum levels 4, 0, 2, 0 and 9 that the
        // levels test expects for the levelled gun.
        const char* some[5] = {"4", "0", "2", "0", "9"};
        AddRecords({
            // The robot's armour, shield, health, speed and capacity.
            PrototypeRecord("Item", kLevels, "Levels").Set("item_kind", "18").Set("values", "1 2 5 3 4"),
            PrototypeRecord("Item", kPlainGun, "Plain").Set("item_kind", "1").Set("values", WeaponValues(none)),
            PrototypeRecord("Item", kLevelledGun, "Levelled").Set("item_kind", "1").Set("values", WeaponValues(some)),
            PrototypeRecord("Modifier", kSkillAndOther, "SkillAndOther").Set("bonus", "5 1 1").Set("bonus", "40 1 1"),
            PrototypeRecord("Modifier", kEnergyUp, "EnergyUp").Set("bonus", "55 1 2"),
        });
    }

    Item* NewItem(int32_t id) { return Create<Item>(GetPrototypeById(id)); }
};

TEST(SkillTables, SlotsNameTheirParametersAndKeys)
{
    struct Case {
        int32_t slot;
        int32_t parameter;
        const char* key;
    };
    // The listed slots fit parameter = slot + 55 for 0 to 12 and slot − 15 for 18 to 29 (18 gives
    // 3, 29 gives 14). Slots 13 to 17 are out of that order, and every slot outside 0 to 29 falls
    // to 73 with no key.
    const Case cases[] = {
        {0, 55, "game_item_weapon_energy_damage"},
        {8, 63, nullptr},
        {11, 66, nullptr},
        {12, 67, "game_item_weight"},
        {13, 68, "upgrade_type_armour"},
        {14, 72, "upgrade_type_shield"},
        {15, 71, "upgrade_type_health"},
        {16, 69, "upgrade_type_speed"},
        {17, 70, "upgrade_type_capacity"},
        {18, 3, "tooltip_mod_skill_precision"},
        {29, 14, "tooltip_mod_skill_energy"},
        {30, 73, nullptr},
        {-1, 73, nullptr},
        {INT32_MIN, 73, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpgradeTypeToParam(c.slot), c.parameter) << c.slot;
        const char* key = UpgradeTypeKey(c.slot);
        if (c.key)
            EXPECT_STREQ(key, c.key) << c.slot;
        else
            EXPECT_EQ(key, nullptr) << c.slot;
    }
}

TEST_F(SkillTablesTest, MaximumLevelsComeFromTheKindBytesAtTheKindsSlots)
{
    const auto* levels = GetPrototypeAs<ItemPrototype>(kLevels);
    const auto* plain = GetPrototypeAs<ItemPrototype>(kPlainGun);
    const auto* levelled = GetPrototypeAs<ItemPrototype>(kLevelledGun);
    ASSERT_TRUE(levels && plain && levelled);
    // Slots 13 to 17 read the kind-18 values 1 2 5 3 4 in order, so slot 15 gets the third value,
    // 5, and every lower slot is 0.
    const int32_t expectedLevels[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 5, 3, 4};
    // Aggregate initialisation zeroes the elements after the fifth.
    const int32_t expectedGun[18] = {4, 0, 2, 0, 9};
    for (int32_t slot = 0; slot < kLevelledSlots; ++slot) {
        EXPECT_EQ(GetSkillMaxLevel(levels, slot), expectedLevels[slot]) << slot;
        EXPECT_EQ(GetSkillMaxLevel(levelled, slot), expectedGun[slot]) << slot;
        EXPECT_EQ(GetSkillMaxLevel(plain, slot), 0) << slot;
    }
    // Outside the table: nothing read past it.
    for (int32_t slot : {-1, 18, 29, 1000})
        EXPECT_EQ(GetSkillMaxLevel(levels, slot), 0) << slot;
    EXPECT_EQ(GetSkillMaxLevel(nullptr, 13), 0);
}

TEST_F(SkillTablesTest, StageCountsSkillBonusesRepeatedByLevel)
{
    Item* item = NewItem(kPlainGun);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CountSkillBonuses(*item), 0);
    // One bonus on parameter 5 (a skill) and one on 40 (not), level 3.
    ASSERT_TRUE(item->AddModifier(kSkillAndOther, 3));
    // Only the parameter-5 bonus counts, once per level: 1 × 3 = 3. The parameter-40 bonus adds
    // nothing.
    EXPECT_EQ(CountSkillBonuses(*item), 3);
}

TEST_F(SkillTablesTest, CurrentLevelIsTheSlotsParameterThroughTheModifiers)
{
    Item* item = NewItem(kLevelledGun);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetSkillValue(*item, 0), 0);
    ASSERT_TRUE(item->AddModifier(kEnergyUp, 2));
    // Slot 0 is parameter 55, and the EnergyUp bonus on parameter 55, added at level 2, brings it
    // to 4.
    EXPECT_EQ(GetSkillValue(*item, 0), 4);
    EXPECT_EQ(GetSkillValue(*item, 1), 0);
    EXPECT_EQ(GetSkillValue(*item, -1), 0);
}

} // namespace
