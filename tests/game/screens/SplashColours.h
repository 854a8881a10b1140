#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace game::testing {

// The colours of the sample splash sheet (tools/atlas/begin.txt): the
// background, and the panel behind the progress ring.
struct SplashColour {
    uint8_t r, g, b;

    // A pixel of this colour, within a little filtering.
    bool at(const std::vector<uint8_t>& pixel) const
    {
        return pixel.size() == 4 && std::abs(pixel[0] - r) <= 2 && std::abs(pixel[1] - g) <= 2
            && std::abs(pixel[2] - b) <= 2;
    }
};
inline constexpr SplashColour kSplashBackground{0x1b, 0x25, 0x30};
inline constexpr SplashColour kSplashPanel{0x10, 0x18, 0x20};

} // namespace game::testing
