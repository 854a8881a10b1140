#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vec3.h"

class Entity;
class TextLabel;

// What the object model reads of the client that owns it: the player's
// robot and the user settings. Without a client there is no player's robot
// and every setting is off.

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
