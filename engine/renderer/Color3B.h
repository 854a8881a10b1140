#pragma once

#include <cstdint>

namespace engine {

// An opaque colour of three bytes: node colours, label and menu colours.
struct Color3B {
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r, uint8_t g, uint8_t b)
        : r(r)
        , g(g)
        , b(b)
    {
    }

    constexpr bool operator==(const Color3B& other) const = default;

    static const Color3B WHITE;
    static const Color3B BLACK;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

} // namespace engine
