#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/Vec3.h"

class Entity;
class TextLabel;
struct ItemPlace;

// What the object model reads of the client that owns it: the player's
// robot and the user settings. Without a client there is no player's robot
// and every setting is off.
//
// The client sits above the model in the folder ladder, so the answers come
// from a source it installs when it is made (PlayerContextSource below).

// The robot of the player's hero; null without one.
const Entity* GetPlayerRobot();
// Whether the entity is the player's robot: the same entity, or one with
// the same server id.
bool IsPlayerRobot(const Entity& entity);

// "DisableDetail": objects draw without their second material.
bool IsDetailDisabled();
// "DisableColor": only the player's own robot wears its painted parts.
bool IsColorDisabled();
// The in-game interface's view mode: 0 no game view, 1 world view, 4 inside
// a location. 0 without a client.
int32_t GetInterfaceViewMode();
// The player's robot ended a walk step: in a game view the interface
// builds the route again, and in the world view the route stops being
// pending once its target is reached. Whether the route's target still
// lies ahead; false without a client.
bool OnPlayerRobotArrived();
// The client's window in pixels; 0 x 0 without a client.
int32_t GetClientWindowWidth();
int32_t GetClientWindowHeight();
// "DisableEffect": only the player's own robot spawns its effects.
bool AreEffectsDisabled();
// The winter variants of materials are in use.
bool IsSnowSeasonOn();

// The world point in window coordinates (x right, y down) through the
// interface's camera; false without a client or a projection.
bool ProjectToScreen(const engine::Vec3& point, float& x, float& y);
// An overhead label in the client's overlay font (the head style's name
// font); false without a client or a render context.
bool CreateOverlayLabel(TextLabel& label);
// A label in a font set of the dialog manager ("small", ...); false without
// a client or a render context.
bool CreateFontSetLabel(TextLabel& label, const std::string& fontSet);
// The entity the player selected in the interface (0 none).
uint32_t GetSelectedHandle();

namespace engine {
class Texture2D;
}
class RenderSettings;

// The entity under the mouse in the interface (0 none).
uint32_t GetMarkedHandle();
// Whether the interface shows the heads of all objects; false without a
// client.
bool IsShowingAllHeads();
// The client's clock in milliseconds; 0 without a client.
int32_t GetClientMilliseconds();
// The client's render settings; null without a client.
RenderSettings* GetClientRenderSettings();
// The localised text of the key (the key itself without one or a client).
std::string GetLocalizedText(const std::string& key);
// Refreshes the named dialog (its root hears the refresh event) when it is
// open; nothing without a client.
void RefreshDialogIfOpen(const char* name);
// Asks the server to move an item, as the client's item requests do;
// nothing without a client.
void RequestReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source, const ItemPlace& destination);

// Where the answers above come from; each method answers as its namesake
// above, for the running client or without one.
class PlayerContextSource {
public:
    virtual ~PlayerContextSource() = default;

    virtual const Entity* GetPlayerRobot() const = 0;
    virtual bool IsDetailDisabled() const = 0;
    virtual bool IsColorDisabled() const = 0;
    virtual int32_t GetInterfaceViewMode() const = 0;
    virtual bool OnPlayerRobotArrived() const = 0;
    virtual int32_t GetClientWindowWidth() const = 0;
    virtual int32_t GetClientWindowHeight() const = 0;
    virtual bool AreEffectsDisabled() const = 0;
    virtual bool ProjectToScreen(const engine::Vec3& point, float& x, float& y) const = 0;
    virtual bool CreateFontSetLabel(TextLabel& label, const std::string& fontSet) const = 0;
    virtual const std::string* GetOverlayFontSet() const = 0;
    virtual uint32_t GetSelectedHandle() const = 0;
    virtual uint32_t GetMarkedHandle() const = 0;
    virtual bool IsShowingAllHeads() const = 0;
    virtual int32_t GetClientMilliseconds() const = 0;
    virtual RenderSettings* GetClientRenderSettings() const = 0;
    virtual std::string GetLocalizedText(const std::string& key) const = 0;
    virtual void RefreshDialogIfOpen(const char* name) const = 0;
    virtual void RequestReplaceItem(uint32_t itemHandle, uint32_t amount, const ItemPlace& source,
                                    const ItemPlace& destination) const = 0;
};
// The source stays installed until another replaces it; null removes it.
void SetPlayerContextSource(const PlayerContextSource* source);

// What the object model reads of the clans. The clan table lives in the
// world, above the model; the client installs the lookup when it starts.
// Without it no clan is known.
struct ClanLookup {
    // Whether the id names a clan, with its name and picture (null when it
    // has none; making it needs the GL context).
    std::function<bool(int32_t clanId, std::string& name, engine::Texture2D*& picture)> describe;
    // The relations as the first clan's record lists them.
    std::function<bool(int32_t clanId, int32_t otherId)> isAtWar;
    std::function<bool(int32_t clanId, int32_t otherId)> isInUnion;
};
void SetClanLookup(ClanLookup lookup);
const ClanLookup& GetClanLookup();
