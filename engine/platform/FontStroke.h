#pragma once

#include "engine/renderer/Color3B.h"

#include <cstdint>

namespace engine {

// The outline part of a system-font text description.
struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    uint8_t strokeAlpha = 255;
    float strokeSize = 0.0f;
};

} // namespace engine
