#pragma once

#include "engine/math/Vec3.h"

#include <cstdint>

class FileBuffer;

// What a light prototype gives its lights, in the order of both files.
struct LightValues {
    enum Type : int32_t { kSteady = 1, kPulsing = 2, kFading = 3 };

    int32_t type = kSteady;
    bool flag = false;
    engine::Vec3 colour{1.0f, 1.0f, 1.0f};
    float radius = 1000.0f;
    engine::Vec3 second{0.0f, 0.02f, 0.0001f};
    int32_t period = 0;
    int32_t numbered = 0;

    // Type, flag, colour, radius, second vector, period, numbered; a short
    // file keeps the values not read.
    void Read(FileBuffer& file);
};
