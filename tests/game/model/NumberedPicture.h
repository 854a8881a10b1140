#pragma once

#include "game/model/Person.h"

#include <cstdint>
#include <vector>

namespace object_model_testing {

// A 4 x 4 RGBA picture whose alpha tells each pixel apart: 15 x (1 + x + 4y).
inline std::vector<uint8_t> NumberedPicture()
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            pixels[(y * 4 + x) * 4 + 3] = static_cast<uint8_t>(15 * (1 + x + 4 * y));
    }
    return pixels;
}

// A part tinted (200, 100, 50), placed at (10, 20) and turned once.
inline ModelPart TintedTurnedPart(uint32_t prototypeId = 0)
{
    ModelPart part;
    part.prototypeId = prototypeId;
    part.red = 200;
    part.green = 100;
    part.blue = 50;
    part.x = 10;
    part.y = 20;
    part.quarterTurns = 1;
    return part;
}

} // namespace object_model_testing
