/*
 * Holds one set of client callbacks for the toolkit. Each accessor calls its hook if it is set and
 * otherwise returns a fixed default.
 */
#include "game/render3d/ToolkitClientHooks.h"

#include <utility>

namespace {

ToolkitClientHooks s_hooks;

} // namespace

void SetToolkitClientHooks(ToolkitClientHooks hooks)
{
    s_hooks = std::move(hooks);
}

const ToolkitClientHooks& GetToolkitClientHooks()
{
    return s_hooks;
}

int32_t ToolkitIntegerSetting(const std::string& key)
{
    return s_hooks.integerSetting ? s_hooks.integerSetting(key) : 0;
}

int32_t ToolkitGameClock()
{
    return s_hooks.gameClock ? s_hooks.gameClock() : 0;
}

float ToolkitSkyTransitionSeconds()
{
    return s_hooks.skyTransitionSeconds ? s_hooks.skyTransitionSeconds() : kSkyTransitionSeconds;
}

void ToolkitDebugLine(int line, const std::string& text)
{
    if (s_hooks.setDebugLine)
        s_hooks.setDebugLine(line, text);
}

bool ToolkitWeaponRanges(float ranges[4])
{
    // The ranges are zeroed whenever the hook is missing or returns false, so values it may have
    // written before declining are overwritten.
    if (s_hooks.weaponRanges && s_hooks.weaponRanges(ranges))
        return true;
    for (int i = 0; i < 4; ++i)
        ranges[i] = 0.0f;
    return false;
}

engine::Vec3 ToolkitCameraEye()
{
    return s_hooks.cameraEye ? s_hooks.cameraEye() : engine::Vec3();
}
