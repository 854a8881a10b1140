#include "game/model/PlayerContext.h"

#include "game/client/Client.h"
#include "game/client/ClientSettings.h"
#include "game/model/Entity.h"
#include "game/client/Interface.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/TextLabel.h"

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

bool OnPlayerRobotArrived()
{
    if (!GlobalClient || GlobalClient->interface.viewMode == Interface::kViewNone)
        return false;
    Interface& gameInterface = GlobalClient->interface;
    const bool ahead = gameInterface.HasRouteTarget() && !gameInterface.IsAtRouteTarget();
    if (gameInterface.viewMode == Interface::kViewWorld && !ahead)
        gameInterface.routeConfirmed = 0;
    gameInterface.BuildRoute();
    return ahead;
}

int32_t GetClientWindowWidth()
{
    return GlobalClient ? GlobalClient->screenWidth : 0;
}

int32_t GetClientWindowHeight()
{
    return GlobalClient ? GlobalClient->screenHeight : 0;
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
    float depth = 0.0f;
    return GlobalClient && GlobalClient->interface.ProjectToScreen(point, x, y, depth);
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

uint32_t GetMarkedHandle()
{
    return GlobalClient ? GlobalClient->interface.hoveredEntity : 0;
}

bool IsShowingAllHeads()
{
    return GlobalClient && GlobalClient->interface.showHeadObjects != 0;
}

int32_t GetClientMilliseconds()
{
    return GlobalClient ? GlobalClient->currentTime : 0;
}

RenderSettings* GetClientRenderSettings()
{
    return GlobalClient ? &GlobalClient->renderSettings : nullptr;
}

std::string GetLocalizedText(const std::string& key)
{
    return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : key;
}

namespace {

ClanLookup& InstalledClanLookup()
{
    static ClanLookup s_lookup;
    return s_lookup;
}

} // namespace

void SetClanLookup(ClanLookup lookup)
{
    InstalledClanLookup() = std::move(lookup);
}

const ClanLookup& GetClanLookup()
{
    return InstalledClanLookup();
}
