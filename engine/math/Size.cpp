/*
 * Compares sizes per dimension within the fixed absolute tolerance kFloatEpsilon, which is not
 * scaled to their magnitude.
 */
#include "engine/math/Size.h"

#include "engine/math/MathBase.h"

#include <cmath>

namespace engine {

bool Size::equals(const Size& other) const
{
    return std::fabs(width - other.width) < kFloatEpsilon && std::fabs(height - other.height) < kFloatEpsilon;
}

} // namespace engine
