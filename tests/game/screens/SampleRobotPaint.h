#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace game::testing {

// The sample robot's paint (tools/textures/robot.txt) is magenta: red and
// blue well above green and close to each other. Nothing else of the sample
// resources shows such a colour (the ground is green, the path tan, the sky
// blue, the fog grey), so a picture of the world finds the robot by it, also
// where the fog pales it a little.
inline bool IsSampleRobotPaint(const uint8_t* rgb)
{
    const int r = rgb[0];
    const int g = rgb[1];
    const int b = rgb[2];
    return r > g + 48 && b > g + 48 && std::abs(r - b) < 40;
}

// The pixels of that paint in the square of the given half side around
// (x, y) of a read-back RGBA frame (rows bottom-up, as GL reads them).
inline int CountSampleRobotPaint(const std::vector<uint8_t>& pixels, int width, int height, int x, int y, int half)
{
    int count = 0;
    for (int row = y - half; row <= y + half; ++row) {
        for (int column = x - half; column <= x + half; ++column) {
            if (row < 0 || row >= height || column < 0 || column >= width)
                continue;
            const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
            if (at + 3 < pixels.size() && IsSampleRobotPaint(&pixels[at]))
                ++count;
        }
    }
    return count;
}

} // namespace game::testing
