#pragma once

class Entity;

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
// "DisableEffect": only the player's own robot spawns its effects.
bool AreEffectsDisabled();
// The winter variants of materials are in use.
bool IsSnowSeasonOn();
