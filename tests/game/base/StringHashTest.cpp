/*
 * Tests the string hash and the string id table. The hash is CRC-32 started from zero with no
 * final inversion, and each id listed gives the hash of its lower-case underscored name.
 */
#include "game/base/StringHash.h"
#include "game/base/StringIds.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <utility>

TEST(StringHash, IsCrc32FromZeroWithoutFinalInversion)
{
    struct Case {
        std::string_view text;
        uint32_t hash;
    };
    // Empty text gives 0 because nothing is folded into the zero start.
    const Case cases[] = {
        {"abc", 0xCA6598D0u},
        {"123456789", 0x2DFD2D88u},
        {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHash(c.text), c.hash) << c.text;

    // Bytes from 0x80 count as unsigned: a signed char would index the
    // table with a negative value.
    EXPECT_NE(StringHash("\xD0\x90"), StringHash("\x50\x10"));
    // The single byte 0xFF pins the value for a byte above 0x7F.
    EXPECT_EQ(StringHash("\xFF"), 0x2D02EF8Du);
}

TEST(StringIds, EachIdIsTheHashOfItsName)
{
    const std::pair<StringId, const char*> names[] = {
        {StringId::DialogItemParamChatChannel, "dialog_item_param_chat_channel"},
        {StringId::ColorSlots, "color_slots"},
        {StringId::NationGov, "nation_gov"},
        {StringId::NationLeader, "nation_leader"},
        {StringId::UseMaxUpgradeSpeed, "use_max_upgrade_speed"},
        {StringId::UseMaxUpgradeHeroDefence, "use_max_upgrade_hero_defence"},
        {StringId::UseMaxUpgradeShield, "use_max_upgrade_shield"},
        {StringId::UseMaxUpgradeArmour, "use_max_upgrade_armour"},
        {StringId::UseMaxUpgradeHealth, "use_max_upgrade_health"},
        {StringId::UseInvisible, "use_invisible"},
    };
    // The set catches two ids that hash alike: its size must equal the number of names.
    std::set<uint32_t> distinct;
    for (const auto& [id, name] : names) {
        EXPECT_EQ(GetStringId(id), StringHash(name)) << name;
        // Asked again, the same value.
        EXPECT_EQ(GetStringId(id), StringHash(name)) << name;
        distinct.insert(GetStringId(id));
    }
    EXPECT_EQ(distinct.size(), std::size(names));
}
