#pragma once

namespace engine {

// A rotation as a quaternion; w is the scalar part. The default is no rotation.
class Quaternion {
public:
    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }

    // In place. A quaternion of squared length exactly 1, or of length below
    // kMathEpsilon, is left as it is.
    void normalize();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

} // namespace engine
