#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace engine {

// The 2D part of a node transform: x' = a x + c y + tx, y' = b x + d y + ty
// (a, b the first column, c, d the second, as in a column-major Mat4).
struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    // first applied, then second.
    static AffineTransform concat(const AffineTransform& first, const AffineTransform& second);
    // The inverse by the determinant; a singular transform gives non-finite values.
    AffineTransform invert() const;

    Vec2 applyToPoint(const Vec2& point) const;
    // The axis-aligned bounds of the four mapped corners.
    Rect applyToRect(const Rect& rect) const;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

} // namespace engine
