#pragma once

namespace engine {

// A 3D point or vector.
class Vec3 {
public:
    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    // In place. A vector of squared length exactly 1, or shorter than
    // kMathTiny, is left as it is.
    void normalize();

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }

    // dst = v1 - v2.
    static void subtract(const Vec3& v1, const Vec3& v2, Vec3* dst);
    // dst = v1 x v2 (right-handed); dst may be either input.
    static void cross(const Vec3& v1, const Vec3& v2, Vec3* dst);

    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace engine
