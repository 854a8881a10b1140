#pragma once

#include <cstdint>

// Names whose string ids (StringHash) key the tables of entities, items and
// screens, each computed once at its first use.
enum class StringId {
    DialogItemParamChatChannel, // "dialog_item_param_chat_channel"
    ColorSlots,                 // "color_slots"
    NationGov,                  // "nation_gov"
    NationLeader,               // "nation_leader"
    UseMaxUpgradeSpeed,         // "use_max_upgrade_speed"
    UseMaxUpgradeHeroDefence,   // "use_max_upgrade_hero_defence"
    UseMaxUpgradeShield,        // "use_max_upgrade_shield"
    UseMaxUpgradeArmour,        // "use_max_upgrade_armour"
    UseMaxUpgradeHealth,        // "use_max_upgrade_health"
    UseInvisible,               // "use_invisible"
};

uint32_t GetStringId(StringId id);
