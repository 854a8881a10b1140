/*
 * Scales a quaternion to unit length in place.
 */
#include "engine/math/Quaternion.h"

#include "engine/math/MathBase.h"

#include <cmath>

namespace engine {

void Quaternion::normalize()
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // Lengths under kMathEpsilon are left alone rather than divided by a near-zero value.
    if (n < kMathEpsilon) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

} // namespace engine
