/*
 * Fuzzy equality and point containment for axis-aligned rectangles.
 */
#include "engine/math/Rect.h"

namespace engine {

bool Rect::equals(const Rect& other) const
{
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const
{
    // With a negative width or height, no point is inside.
    return point.x >= origin.x && point.x <= origin.x + size.width && point.y >= origin.y
        && point.y <= origin.y + size.height;
}

} // namespace engine
