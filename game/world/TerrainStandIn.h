#pragma once

// The terrain of a world as objects reach it: flat ground at height 0. The
// terrain that loads "Terrain.mz" replaces this file.
class Terrain {
public:
    // The ground height under a world point.
    float GetHeight(float x, float y) const { return 0.0f; }
};
