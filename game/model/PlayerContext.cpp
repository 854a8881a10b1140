#include "game/model/PlayerContext.h"

#include "game/client/Client.h"
#include "game/client/ClientSettings.h"
#include "game/model/Entity.h"

const Entity* GetPlayerRobot()
{
    return GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
}

bool IsPlayerRobot(const Entity& entity)
{
    const Entity* robot = GetPlayerRobot();
    if (!robot)
        return false;
    return robot == &entity || (robot->GetServerId() != 0 && robot->GetServerId() == entity.GetServerId());
}

bool IsDetailDisabled()
{
    return GlobalClient && GlobalClient->settings.disableDetail;
}

bool IsColorDisabled()
{
    return GlobalClient && GlobalClient->settings.disableColor;
}

int32_t GetInterfaceViewMode()
{
    return GlobalClient ? GlobalClient->interface.viewMode : 0;
}

bool AreEffectsDisabled()
{
    return GlobalClient && GlobalClient->settings.disableEffect;
}

bool IsSnowSeasonOn()
{
    return IsSnowSeason();
}
