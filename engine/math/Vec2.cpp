/*
 * Compares 2D vectors per component within the absolute tolerance kFloatEpsilon; the bound is
 * strict.
 */
#include "engine/math/Vec2.h"

#include "engine/math/MathBase.h"

#include <cmath>

namespace engine {

bool Vec2::equals(const Vec2& other) const
{
    return std::fabs(x - other.x) < kFloatEpsilon && std::fabs(y - other.y) < kFloatEpsilon;
}

} // namespace engine
