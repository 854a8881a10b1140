#pragma once

namespace engine {

// A homogeneous 4D vector: clip-space coordinates and vec4 shader uniforms.
class Vec4 {
public:
    constexpr Vec4() = default;
    constexpr Vec4(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

} // namespace engine
