#pragma once

namespace engine {

// A width and a height, in points or pixels as the owner says.
class Size {
public:
    constexpr Size() = default;
    constexpr Size(float width, float height)
        : width(width)
        , height(height)
    {
    }

    // Both dimensions within single-precision epsilon.
    bool equals(const Size& other) const;

    constexpr bool operator==(const Size& s) const = default;

    static const Size ZERO;

    float width = 0.0f;
    float height = 0.0f;
};

inline constexpr Size Size::ZERO{};

} // namespace engine
