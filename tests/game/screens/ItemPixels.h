#pragma once

#include "game/ui/DialogItem.h"
#include "tests/support/DirectorGLFixture.h"

#include <cstdint>
#include <vector>

namespace game::testing {

// Pixels of a frame read back from the window inside the item's rectangle
// that differ from the colour just outside its top-left corner (the panel
// behind it): how much the item drew.
inline int DifferingPixels(const engine::testing::DirectorGLFixture& window, const std::vector<uint8_t>& pixels,
                           DialogItem* item)
{
    const DialogRect& rect = item->GetScreenRect();
    const int x0 = static_cast<int>(rect.x);
    const int y0 = static_cast<int>(rect.y);
    const std::vector<uint8_t> outside = window.pixelAt(pixels, x0 - 2, window.height() - 1 - (y0 - 2));
    int count = 0;
    for (int y = y0; y < y0 + static_cast<int>(rect.h); ++y) {
        for (int x = x0; x < x0 + static_cast<int>(rect.w); ++x) {
            if (window.pixelAt(pixels, x, window.height() - 1 - y) != outside)
                ++count;
        }
    }
    return count;
}

} // namespace game::testing
