/*
 * Normalization, subtraction and cross product for 3D vectors, each writing its result in place or
 * into a caller's vector.
 */
#include "engine/math/Vec3.h"

#include "engine/math/MathBase.h"

#include <cmath>

namespace engine {

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    if (n < kMathTiny) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

void Vec3::subtract(const Vec3& v1, const Vec3& v2, Vec3* dst)
{
    dst->x = v1.x - v2.x;
    dst->y = v1.y - v2.y;
    dst->z = v1.z - v2.z;
}

void Vec3::cross(const Vec3& v1, const Vec3& v2, Vec3* dst)
{
    // All three components are computed before any write, so dst may alias v1 or v2.
    const float cx = v1.y * v2.z - v1.z * v2.y;
    const float cy = v1.z * v2.x - v1.x * v2.z;
    const float cz = v1.x * v2.y - v1.y * v2.x;
    dst->x = cx;
    dst->y = cy;
    dst->z = cz;
}

} // namespace engine
