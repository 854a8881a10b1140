/*
 * Answers the object model's, world's and 3D toolkit's questions about the player by reading
 * `GlobalClient`. Every member checks it for null and then falls back to zero, false, null or the
 * key itself. `InstallClientPlayerContext` hands over one function-local static instance, plus two
 * free functions for the snow and camera-height hooks, so that all three stay valid for the
 * process. `OnPlayerRobotArrived` is the only member that changes the interface: it may clear the
 * route confirmation, and it rebuilds the route.
 */
#include "game/client/ClientPlayerContext.h"

#include "game/client/Client.h"
#include "game/client/ClientSettings.h"
#include "game/client/Interface.h"
#include "game/client/RequestSenders.h"
#include "game/model/PlayerContext.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/SnowSeason.h"
#include "game/render3d/TextLabel.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/world/ViewCamera.h"

namespace {

class ClientPlayerContext final : public PlayerContextSource {
public:
    const Entity* GetPlayerRobot() const override
    {
        return GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    }

    bool IsDetailDisabled() const override { return GlobalClient && GlobalClient->settings.disableDetail; }

    bool IsColorDisabled() const override { return GlobalClient && GlobalClient->settings.disableColor; }

    int32_t GetInterfaceViewMode() const override { return GlobalClient ? GlobalClient->interface.viewMode : 0; }

    // Example: in world view with a route target the robot has reached, `ahead` is false, so
    // `routeConfirmed` becomes 0, the route is rebuilt and false is returned. With the target
    // still ahead, only the rebuild happens and true is returned.
    bool OnPlayerRobotArrived() const override
    {
        if (!GlobalClient || GlobalClient->interface.viewMode == Interface::kViewNone)
            return false;
        Interface& gameInterface = GlobalClient->interface;
        const bool ahead = gameInterface.HasRouteTarget() && !gameInterface.IsAtRouteTarget();
        if (gameInterface.viewMode == Interface::kViewWorld && !ahead)
            gameInterface.routeConfirmed = 0;
        // The rebuild runs in every view but `kViewNone`, not only in world view.
        gameInterface.BuildRoute();
        return ahead;
    }

    int32_t GetClientWindowWidth() const override { return GlobalClient ? GlobalClient->screenWidth : 0; }

    int32_t GetClientWindowHeight() const override { return GlobalClient ? GlobalClient->screenHeight : 0; }

    bool AreEffectsDisabled() const override { return GlobalClient && GlobalClient->settings.disableEffect; }

    // The depth is discarded. Without a client the answer is false and x and y are left untouched.
    bool ProjectToScreen(const engine::Vec3& point, float& x, float& y) const override
    {
        float depth = 0.0f;
        return GlobalClient && GlobalClient->interface.ProjectToScreen(point, x, y, depth);
    }

    bool CreateFontSetLabel(TextLabel& label, const std::string& fontSet) const override
    {
        // A label needs both a running client and a render context; it is made against the dialog
        // manager's font sets.
        if (!GlobalClient || !HasRenderContext())
            return false;
        return label.Create(fontSet, GlobalClient->dialogManager);
    }

    const std::string* GetOverlayFontSet() const override
    {
        // Points into the client's render settings, so it is valid only while that client lives.
        return GlobalClient ? &GlobalClient->renderSettings.robotNameFontSet : nullptr;
    }

    uint32_t GetSelectedHandle() const override { return GlobalClient ? GlobalClient->interface.selectedHandle : 0; }

    // The marked handle is the interface's hovered entity, not a separate selection.
    uint32_t GetMarkedHandle() const override { return GlobalClient ? GlobalClient->interface.hoveredEntity : 0; }

    bool IsShowingAllHeads() const override { return GlobalClient && GlobalClient->interface.showHeadObjects != 0; }

    int32_t GetClientMilliseconds() const override { return GlobalClient ? GlobalClient->currentTime : 0; }

    RenderSettings* GetClientRenderSettings() const override
    {
        return GlobalClient ? &GlobalClient->renderSettings : nullptr;
    }

    std::string GetLocalizedText(const std::string& key) const override
    {
        // Without a client, the key itself stands as the text.
        return GlobalClient ? GlobalClient->dialogManager.GetLocalization().Get(key) : key;
    }

    void RefreshDialogIfOpen(const char* name) const override
    {
        if (!GlobalClient)
            return;
        DialogManager& dialogs = GlobalClient->dialogManager;
        // `GetDialogInfo` is dereferenced only once `IsOpen` says the dialog exists; the refresh
        // event carries two zero arguments.
        if (dialogs.IsOpen(name))
            dialogs.GetDialogInfo(name)->openRoot->Call(kEventRefresh, 0, 0);
    }

    void RequestReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source,
                            const ItemPlace& destination) const override
    {
        // Forwarded without checking `GlobalClient`.
        SendReplaceItem(itemHandle, amount, source, destination);
    }
};

void StoreCameraHeight(float distance)
{
    // Without a client the height is dropped.
    if (GlobalClient)
        GlobalClient->settings.cameraHeight = distance;
}

bool RunningClientDisablesSnow(bool& disableSnow)
{
    // False tells the caller there is no client to ask; true means `disableSnow` was filled from
    // the settings.
    if (!GlobalClient)
        return false;
    disableSnow = GlobalClient->settings.disableSnow;
    return true;
}

} // namespace

void InstallClientPlayerContext()
{
    static const ClientPlayerContext s_context;
    SetPlayerContextSource(&s_context);
    SetSnowSettingQuery(&RunningClientDisablesSnow);
    SetCameraHeightSink(&StoreCameraHeight);
}
