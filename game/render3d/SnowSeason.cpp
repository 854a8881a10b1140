/*
 * Decides once per process whether the snow season applies. The client's query supplies
 * "DisableSnow" when it answers true, and otherwise the settings store does. IsSnowSeasonOn then
 * checks the local date.
 */
#include "game/render3d/SnowSeason.h"

#include "game/base/LocalDateTime.h"

#include "engine/base/UserDefault.h"

namespace {

// December from the 21st, all of January, February up to the 19th.
constexpr int kSnowFromDecember = 21;
constexpr int kSnowUntilFebruary = 19;

SnowSettingQuery s_snowSettingQuery = nullptr;

} // namespace

void SetSnowSettingQuery(SnowSettingQuery query)
{
    s_snowSettingQuery = query;
}

bool IsSnowSeasonOn(const LocalDateTime& date, bool disableSnow)
{
    if (disableSnow)
        return false;
    // 20 December and 20 February give false; 21 December, any January day and 19 February give
    // true.
    return (date.month == 12 && date.day >= kSnowFromDecember) || date.month == 1
           || (date.month == 2 && date.day <= kSnowUntilFebruary);
}

bool IsSnowSeason()
{
    static const bool s_season = [] {
        bool disableSnow = false;
        if (!(s_snowSettingQuery && s_snowSettingQuery(disableSnow))) {
            if (engine::UserDefault* store = engine::UserDefault::getInstance())
                disableSnow = store->getBoolForKey("DisableSnow", false);
        }
        return IsSnowSeasonOn(GetLocalDateTime(), disableSnow);
    }();
    return s_season;
}
