/*
 * Maps an upgrade slot index to a parameter id and a text key through one fixed table, and reads
 * skill values and skill bonus counts from entities and items. Slot lookups go through Entry,
 * which bounds the index to 0..kSkillSlotLast, so an out-of-range slot gives kNoUpgradeParam or a
 * null key. GetSkillValue turns a slot into its parameter and reads the entity's modified value
 * for it.
 */
#include "game/screens/SkillTables.h"

#include "game/model/Entity.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ParamBonus.h"

#include <cmath>
#include <vector>

namespace {

struct SlotEntry {
    int32_t parameter;
    // This may be null; slots 8 and 11 have no key.
    const char* key;
};

// Slots 14 to 17 do not follow the order of their parameters.
constexpr SlotEntry kSlots[] = {
    {55, "game_item_weapon_energy_damage"},
    {56, "game_item_weapon_impact_damage"},
    {57, "game_item_weapon_range"},
    {58, "game_item_weapon_firetime"},
    {59, "game_item_weapon_cost"},
    {60, "game_item_special_armour_armour"},
    {61, "game_item_special_shield"},
    {62, "game_item_special_cargo_amount"},
    {63, nullptr},
    {64, "game_item_energy_generator_capacity"},
    {65, "game_item_energy_accumulator_capacity"},
    {66, nullptr},
    {67, "game_item_weight"},
    {68, "upgrade_type_armour"},
    {72, "upgrade_type_shield"},
    {71, "upgrade_type_health"},
    {69, "upgrade_type_speed"},
    {70, "upgrade_type_capacity"},
    {3, "tooltip_mod_skill_precision"},
    {4, "tooltip_mod_skill_extraction"},
    {5, "tooltip_mod_skill_trade"},
    {6, "tooltip_mod_skill_engineering"},
    {7, "tooltip_mod_skill_weapon_fire"},
    {8, "tooltip_mod_skill_weapon_energy"},
    {9, "tooltip_mod_skill_weapon_rockets"},
    {10, "tooltip_mod_skill_weapon_long_range"},
    {11, "tooltip_mod_skill_armour"},
    {12, "tooltip_mod_skill_shield"},
    {13, "tooltip_mod_skill_hold"},
    {14, "tooltip_mod_skill_energy"},
};
// Ties the table length to kSkillSlotLast, so a slot added on one side without the other fails to
// compile.
static_assert(std::size(kSlots) == kSkillSlotLast + 1);

const SlotEntry* Entry(int32_t slot)
{
    // Negative slots and slots past the end give null; e.g. with 30 entries, slot 30 gives null.
    return slot >= 0 && slot <= kSkillSlotLast ? &kSlots[slot] : nullptr;
}

} // namespace

int32_t UpgradeTypeToParam(int32_t slot)
{
    const SlotEntry* entry = Entry(slot);
    return entry ? entry->parameter : kNoUpgradeParam;
}

const char* UpgradeTypeKey(int32_t slot)
{
    const SlotEntry* entry = Entry(slot);
    return entry ? entry->key : nullptr;
}

int32_t GetSkillMaxLevel(const ItemPrototype* prototype, int32_t slot)
{
    // Without a prototype the maximum is 0.
    return prototype ? prototype->GetMaxUpgradeLevel(slot) : 0;
}

int32_t GetSkillValue(const Entity& entity, int32_t slot)
{
    // A negative slot gives 0 without asking the entity.
    if (slot < 0)
        return 0;
    const double value = entity.ApplyModifiers(UpgradeTypeToParam(slot), 0.0, 1);
    // Cut toward zero; a value out of range counts 0 rather than overflow.
    return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

int32_t CountSkillBonuses(const Item& item)
{
    std::vector<ParamBonus> bonuses;
    item.CollectModifierBonuses(bonuses);
    int32_t stage = 0;
    for (const ParamBonus& bonus : bonuses) {
        // Counts bonuses whose parameter falls in 3..14, the parameters of the table's
        // tooltip_mod_skill entries in slots 18 to 29; two bonuses on the same parameter count
        // twice.
        if (bonus.parameter >= 3 && bonus.parameter <= 14)
            ++stage;
    }
    return stage;
}
