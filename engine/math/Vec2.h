#pragma once

namespace engine {

// A 2D point or vector.
class Vec2 {
public:
    constexpr Vec2() = default;
    constexpr Vec2(float x, float y)
        : x(x)
        , y(y)
    {
    }

    // Each component within single-precision epsilon; setters use it to
    // ignore changes too small to matter.
    bool equals(const Vec2& other) const;

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr bool operator==(const Vec2& v) const = default;

    static const Vec2 ZERO;

    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr Vec2 Vec2::ZERO{};

} // namespace engine
