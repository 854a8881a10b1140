#pragma once

#include <cstdint>

class Entity;
class Item;
class ItemPrototype;

// The upgrade slots of the research and robot upgrade screens: a small
// number naming one improvable quantity, which the screens also list and
// send to the server. Slots 0-17 are the levelled upgrades of items and
// robots, 18-29 the skill modifiers of the research screen's skill mode.
constexpr int32_t kLevelledSlots = 18;
constexpr int32_t kSkillSlotFirst = 18;
constexpr int32_t kSkillSlotLast = 29;
// The parameter of no slot.
constexpr int32_t kNoUpgradeParam = 73;

// The parameter a slot improves; 73 for a slot outside 0-29.
int32_t UpgradeTypeToParam(int32_t slot);
// The localisation key the screens list a slot under; null for the slots
// that are never listed (8, 11) and for any slot outside 0-29.
const char* UpgradeTypeKey(int32_t slot);
// The prototype's maximum level of a slot; 0 for a slot outside 0-17 or
// without a prototype.
int32_t GetSkillMaxLevel(const ItemPrototype* prototype, int32_t slot);
// The current level of a slot: the entity's parameter of the slot taken
// through its modifiers from 0, cut to an integer; 0 for a negative slot.
int32_t GetSkillValue(const Entity& entity, int32_t slot);
// The item's research stage: its collected bonuses on the skill parameters
// 3-14.
int32_t CountSkillBonuses(const Item& item);
