#pragma once

#include "engine/math/Vec3.h"

// What the world manager takes from the client's view until the view camera
// and the world view's distance setting are in: the ground point under the
// middle of the window and the view-distance factor (0 to 1). The view
// camera and the world-view item replace this file.
struct WorldViewStandIn {
    engine::Vec3 viewCentre;
    float viewDistanceFactor = 0.0f;
};
