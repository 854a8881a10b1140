/*
 * Passes the model's questions about the client to one installed PlayerContextSource. While none
 * is installed, each answer is false, zero, null or the key itself, and the commands do nothing.
 * The clan lookup is kept separately, in a function-local static, and is replaced whole by
 * SetClanLookup. The source is only pointed to, not owned, so it must stay alive until it is
 * replaced or removed with null.
 */
#include "game/model/PlayerContext.h"

#include "game/model/Entity.h"
#include "game/render3d/SnowSeason.h"

namespace {

// This is the only source every forwarding call below reads; it stays null until
// SetPlayerContextSource installs one.
const PlayerContextSource* s_source = nullptr;

} // namespace

void SetPlayerContextSource(const PlayerContextSource* source)
{
    s_source = source;
}

const Entity* GetPlayerRobot()
{
    return s_source ? s_source->GetPlayerRobot() : nullptr;
}

bool IsPlayerRobot(const Entity& entity)
{
    const Entity* robot = GetPlayerRobot();
    if (!robot)
        return false;
    // Two distinct objects count as the player's robot when they share a nonzero server id. Server
    // id 0 never matches, so two entities without ids are not taken for each other.
    return robot == &entity || (robot->GetServerId() != 0 && robot->GetServerId() == entity.GetServerId());
}

bool IsDetailDisabled()
{
    return s_source && s_source->IsDetailDisabled();
}

bool IsColorDisabled()
{
    return s_source && s_source->IsColorDisabled();
}

int32_t GetInterfaceViewMode()
{
    return s_source ? s_source->GetInterfaceViewMode() : 0;
}

bool OnPlayerRobotArrived()
{
    return s_source && s_source->OnPlayerRobotArrived();
}

int32_t GetClientWindowWidth()
{
    return s_source ? s_source->GetClientWindowWidth() : 0;
}

int32_t GetClientWindowHeight()
{
    return s_source ? s_source->GetClientWindowHeight() : 0;
}

bool AreEffectsDisabled()
{
    return s_source && s_source->AreEffectsDisabled();
}

// The season comes from the render layer rather than the source, so this answers even without a
// client.
bool IsSnowSeasonOn()
{
    return IsSnowSeason();
}

bool ProjectToScreen(const engine::Vec3& point, float& x, float& y)
{
    return s_source && s_source->ProjectToScreen(point, x, y);
}

bool CreateOverlayLabel(TextLabel& label)
{
    const std::string* fontSet = s_source ? s_source->GetOverlayFontSet() : nullptr;
    // A missing source, or a source without an overlay font set, fails here without building a
    // label. Otherwise the same source builds the label in that set.
    return fontSet && CreateFontSetLabel(label, *fontSet);
}

bool CreateFontSetLabel(TextLabel& label, const std::string& fontSet)
{
    return s_source && s_source->CreateFontSetLabel(label, fontSet);
}

uint32_t GetSelectedHandle()
{
    return s_source ? s_source->GetSelectedHandle() : 0;
}

uint32_t GetMarkedHandle()
{
    return s_source ? s_source->GetMarkedHandle() : 0;
}

bool IsShowingAllHeads()
{
    return s_source && s_source->IsShowingAllHeads();
}

int32_t GetClientMilliseconds()
{
    return s_source ? s_source->GetClientMilliseconds() : 0;
}

RenderSettings* GetClientRenderSettings()
{
    return s_source ? s_source->GetClientRenderSettings() : nullptr;
}

std::string GetLocalizedText(const std::string& key)
{
    // The key itself comes back when there is no client, so a caller always has some text to show.
    return s_source ? s_source->GetLocalizedText(key) : key;
}

void RefreshDialogIfOpen(const char* name)
{
    if (s_source)
        s_source->RefreshDialogIfOpen(name);
}

void RequestReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source, const ItemPlace& destination)
{
    if (s_source)
        s_source->RequestReplaceItem(itemHandle, amount, source, destination);
}

namespace {

ClanLookup& InstalledClanLookup()
{
    // A function-local static exists from its first use, whatever the order of static
    // initialisation. Until SetClanLookup runs, its three functions are empty, and calling an
    // empty std::function throws.
    static ClanLookup s_lookup;
    return s_lookup;
}

} // namespace

void SetClanLookup(ClanLookup lookup)
{
    // The whole lookup is replaced at once, so the three functions always come from the same
    // install.
    InstalledClanLookup() = std::move(lookup);
}

const ClanLookup& GetClanLookup()
{
    return InstalledClanLookup();
}
