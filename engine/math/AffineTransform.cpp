/*
 * Composes, inverts and applies 2D affine transforms; applyToRect maps a rectangle's corners
 * through applyToPoint and returns their bounds.
 */
#include "engine/math/AffineTransform.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::concat(const AffineTransform& t, const AffineTransform& p)
{
    // Substituting t's output into p gives result.a = t.a p.a + t.b p.c; t's translation passes
    // through p's linear part before p.tx is added.
    AffineTransform result;
    result.a = t.a * p.a + t.b * p.c;
    result.b = t.a * p.b + t.b * p.d;
    result.c = t.c * p.a + t.d * p.c;
    result.d = t.c * p.b + t.d * p.d;
    result.tx = t.tx * p.a + t.ty * p.c + p.tx;
    result.ty = t.tx * p.b + t.ty * p.d + p.ty;
    return result;
}

AffineTransform AffineTransform::invert() const
{
    // det is already the reciprocal. For a uniform scale of 2, ad - bc = 4 and det = 0.25, so
    // result.a = result.d = 0.5.
    const float det = 1.0f / (a * d - b * c);
    AffineTransform result;
    result.a = det * d;
    result.b = -det * b;
    result.c = -det * c;
    result.d = det * a;
    result.tx = det * (c * ty - d * tx);
    result.ty = det * (b * tx - a * ty);
    return result;
}

Vec2 AffineTransform::applyToPoint(const Vec2& point) const
{
    return Vec2(a * point.x + c * point.y + tx, b * point.x + d * point.y + ty);
}

Rect AffineTransform::applyToRect(const Rect& rect) const
{
    const float left = rect.origin.x;
    const float bottom = rect.origin.y;
    const float right = left + rect.size.width;
    const float top = bottom + rect.size.height;
    // A quarter turn (a = 0, b = 1, c = -1, d = 0) maps Rect(0, 0, 2, 1) to corners with x in
    // -1..0 and y in 0..2, so the bounds are Rect(-1, 0, 1, 2).
    const Vec2 corners[] = {
        applyToPoint(Vec2(left, top)),
        applyToPoint(Vec2(right, top)),
        applyToPoint(Vec2(left, bottom)),
        applyToPoint(Vec2(right, bottom)),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace engine
