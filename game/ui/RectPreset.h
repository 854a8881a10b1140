#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A named rectangle of a rectangle file, in UI units; items take it by
// their Rect and Viewport attributes.
struct RectPreset {
    static constexpr size_t kNameLimit = 63;

    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};
