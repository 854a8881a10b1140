/*
 * Decides on the first call, and then keeps, whether the snow season holds: the DisableSnow
 * setting forces false, otherwise the local month and day are tested.
 */
#include "game/client/SnowSeasonStandIn.h"

#include "game/app/LocalDateTime.h"

#include "engine/base/UserDefault.h"

bool IsSnowSeason()
{
    static const bool s_season = [] {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        if (store && store->getBoolForKey("DisableSnow", false))
            return false;
        const LocalDateTime date = GetLocalDateTime();
        return (date.month == 12 && date.day >= 21) || date.month == 1 || (date.month == 2 && date.day <= 19);
    }();
    return s_season;
}
