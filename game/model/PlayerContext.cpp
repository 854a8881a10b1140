#include "game/model/PlayerContext.h"

#include "game/client/Client.h"
#include "game/client/ClientSettings.h"
#include "game/model/Entity.h"
#include "game/world/RenderLayers.h"
#include "game/world/TextLabel.h"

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

bool ProjectToScreen(const engine::Vec3& point, float& x, float& y)
{
    const float at[3] = {point.x, point.y, point.z};
    float depth = 0.0f;
    return GlobalClient && GlobalClient->interface.ProjectToScreen(at, x, y, depth);
}

bool CreateOverlayLabel(TextLabel& label)
{
    return GlobalClient && CreateFontSetLabel(label, GlobalClient->renderSettings.robotNameFontSet);
}

bool CreateFontSetLabel(TextLabel& label, const std::string& fontSet)
{
    if (!GlobalClient || !HasRenderContext())
        return false;
    return label.Create(fontSet, GlobalClient->dialogManager);
}

uint32_t GetSelectedHandle()
{
    return GlobalClient ? GlobalClient->interface.selectedHandle : 0;
}
