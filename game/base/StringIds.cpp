/*
 * Maps each StringId to the StringHash of its name, hashing the whole name table on the first
 * call.
 */
#include "game/base/StringIds.h"

#include "game/base/StringHash.h"

#include <array>
#include <cstddef>

namespace {

// In the order of StringId.
constexpr const char* kNames[] = {
    "dialog_item_param_chat_channel",
    "color_slots",
    "nation_gov",
    "nation_leader",
    "use_max_upgrade_speed",
    "use_max_upgrade_hero_defence",
    "use_max_upgrade_shield",
    "use_max_upgrade_armour",
    "use_max_upgrade_health",
    "use_invisible",
};
constexpr size_t kCount = std::size(kNames);
// Fails the build when the names and the enum's last value fall out of step, which keeps the index
// below within the table for every enumerator.
static_assert(static_cast<size_t>(StringId::UseInvisible) + 1 == kCount, "one name per StringId");

} // namespace

uint32_t GetStringId(StringId id)
{
    // A function-local static set by a lambda, so the hashes are computed once, on the first call,
    // and C++ runs that initialisation only once even with concurrent callers.
    static const std::array<uint32_t, kCount> s_ids = [] {
        std::array<uint32_t, kCount> ids{};
        for (size_t i = 0; i < kCount; ++i)
            ids[i] = StringHash(kNames[i]);
        return ids;
    }();
    return s_ids[static_cast<size_t>(id)];
}
