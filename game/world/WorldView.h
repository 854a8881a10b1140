#pragma once

#include "engine/math/Vec3.h"

// What the world manager keeps of the client's view: the ground point under
// the middle of the window, which each frame's World::PrepareFrame renews
// and around which the 40 ms step ticks the world, and the view-distance
// factor (0 to 1, the setting "RenderRange") that the world view sets.
struct WorldView {
    engine::Vec3 viewCentre;
    float viewDistanceFactor = 0.0f;
};
