#pragma once

#include "engine/math/Size.h"

namespace engine {

// The shadow part of a system-font text description.
struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

} // namespace engine
