#pragma once

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace engine {

// An axis-aligned rectangle: lower-left origin, then size.
class Rect {
public:
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y)
        , size(width, height)
    {
    }
    constexpr Rect(const Vec2& origin, const Size& size)
        : origin(origin)
        , size(size)
    {
    }

    // All four values within single-precision epsilon.
    bool equals(const Rect& other) const;
    // Both edges of each axis count as inside.
    bool containsPoint(const Vec2& point) const;

    static const Rect ZERO;

    Vec2 origin;
    Size size;
};

inline constexpr Rect Rect::ZERO{};

} // namespace engine
