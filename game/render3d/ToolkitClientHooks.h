#pragma once

#include "engine/math/Vec3.h"

#include <cstdint>
#include <functional>
#include <string>

// What the 3D toolkit reads of the game client that owns it. The client sits
// above the world in the folder ladder, so it fills these in when it starts
// and clears them when it goes. Without a client (tools, tests) the toolkit
// runs untimed, writes no debug lines, reads every setting as 0, sees a game
// clock standing at 0 and a sky whose change is long over.
struct ToolkitClientHooks {
    // A timed phase of the client's frame timing: begin stores the start,
    // end adds the elapsed time to the slot's total and 1 to its count.
    std::function<void(int slot)> beginTiming;
    std::function<void(int slot)> endTiming;
    // One of the client's debug lines (1 to 8).
    std::function<void(int line, const std::string& text)> setDebugLine;
    // An integer user setting by its key ("AntialiasingLevel", "AnisotropyLevel",
    // "SoundVolume", "MusicVolume").
    std::function<int32_t(const std::string& key)> integerSetting;
    // The client's game clock in milliseconds (the sum of its 40 ms ticks).
    std::function<int32_t()> gameClock;
    // Seconds since the in-game interface last changed the sky.
    std::function<float()> skyTransitionSeconds;
    // The eye of the in-game interface's view camera, where positional
    // sounds are heard.
    std::function<engine::Vec3()> cameraEye;
    // Whether the interface shows the weapon ranges on the ground; when it
    // does, their four values (weapon 1 reach and minimum, weapon 2 reach
    // and minimum).
    std::function<bool(float ranges[4])> weaponRanges;
};

void SetToolkitClientHooks(ToolkitClientHooks hooks);
const ToolkitClientHooks& GetToolkitClientHooks();

// The setting through the hook, 0 without one.
int32_t ToolkitIntegerSetting(const std::string& key);
// The game clock through the hook, 0 without one.
int32_t ToolkitGameClock();
// The time since the last change of sky through the hook; without one the
// change is over (kSkyTransitionSeconds).
float ToolkitSkyTransitionSeconds();
// A debug line of the client through the hook; nothing without one.
void ToolkitDebugLine(int line, const std::string& text);
// The camera's eye through the hook, the origin without one.
engine::Vec3 ToolkitCameraEye();

// The weapon ranges through the hook: false, and the ranges 0, without one
// or while the display is off.
bool ToolkitWeaponRanges(float ranges[4]);

// The time the sky programs take to blend from the old sky to the new one.
constexpr float kSkyTransitionSeconds = 30.0f;
