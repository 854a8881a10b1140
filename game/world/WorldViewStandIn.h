#pragma once

#include "engine/math/Vec3.h"

// What the world manager takes from the client's view until the view camera,
// the world view's distance setting and the hero response's start point are
// in: the ground point under the middle of the window, the view-distance
// factor (0 to 1) and the start point the server sent with the world's name.
// The view camera, the world-view item and the client's login replace this
// file.
struct WorldViewStandIn {
    engine::Vec3 viewCentre;
    float viewDistanceFactor = 0.0f;
    engine::Vec3 startPoint;
};
