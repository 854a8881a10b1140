/*
 * Decides once per process whether the winter variants apply, first from the `DisableSnow` setting
 * and then from the local date.
 */
#include "game/client/ClientSettingsStandIn.h"

#include "game/app/LocalDateTime.h"
#include "game/client/ClientStandIn.h"

#include "engine/base/UserDefault.h"

bool IsSnowSeason()
{
    // The lambda runs only at the first call, so later setting changes are not seen. The store is
    // read only when there is no client.
    static const bool s_season = [] {
        if (GlobalClient && GlobalClient->settings.disableSnow)
            return false;
        engine::UserDefault* store = engine::UserDefault::getInstance();
        if (!GlobalClient && store && store->getBoolForKey("DisableSnow", false))
            return false;
        const LocalDateTime date = GetLocalDateTime();
        // Example: 20 December gives false, 21 December true, 19 February true, 20 February false.
        return (date.month == 12 && date.day >= 21) || date.month == 1 || (date.month == 2 && date.day <= 19);
    }();
    return s_season;
}
