#pragma once

// The small records that the renderer, the nodes and the game share: colours,
// texture coordinates, the 24-byte vertex, the quad of four of them and the
// blend factors.

#include "engine/math/Vec3.h"
#include "engine/renderer/Color3B.h"

#include <GL/glew.h>

#include <cstdint>
#include <type_traits>

namespace engine {

struct Color4B {
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : r(r)
        , g(g)
        , b(b)
        , a(a)
    {
    }
    constexpr Color4B(const Color3B& color, uint8_t a)
        : r(color.r)
        , g(color.g)
        , b(color.b)
        , a(a)
    {
    }

    constexpr bool operator==(const Color4B& other) const = default;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

struct Color4F {
    constexpr Color4F() = default;
    constexpr Color4F(float r, float g, float b, float a)
        : r(r)
        , g(g)
        , b(b)
        , a(a)
    {
    }
    // Each byte divided by 255.
    constexpr explicit Color4F(const Color4B& color)
        : r(color.r / 255.0f)
        , g(color.g / 255.0f)
        , b(color.b / 255.0f)
        , a(color.a / 255.0f)
    {
    }

    constexpr bool operator==(const Color4F& other) const = default;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A byte colour equals a float colour when each byte is the low byte of the
// truncated float x 255; a float colour equals a byte colour only when each
// float is exactly the byte / 255. Labels rely on both readings.
bool operator!=(const Color4B& left, const Color4F& right);
bool operator!=(const Color4F& left, const Color4B& right);

struct Tex2F {
    constexpr Tex2F() = default;
    constexpr Tex2F(float u, float v)
        : u(u)
        , v(v)
    {
    }

    float u = 0.0f;
    float v = 0.0f;
};

// Position at byte 0, colour at 12, texture coordinates at 16.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Top-left, bottom-left, top-right, bottom-right; drawn as the triangles
// (0, 1, 2) and (3, 2, 1).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the renderer's vertex layout is 24 bytes");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four vertices");
static_assert(std::is_trivially_copyable_v<V3F_C4B_T2F_Quad>, "the renderer copies quads as bytes");

struct BlendFunc {
    constexpr bool operator==(const BlendFunc& other) const = default;

    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
};

} // namespace engine
