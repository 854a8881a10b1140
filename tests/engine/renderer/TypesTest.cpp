/*
 * Checks the renderer's basic types: the vertex and quad memory layouts, the default blend
 * function, how byte and float colours compare in each direction, and the conversion from byte to
 * float colours.
 */
#include "engine/renderer/Types.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

using namespace engine;

TEST(Types, VertexLayoutIsTheRenderersStride)
{
    // 24 bytes is three position floats (12), four colour bytes (4) and two texture floats (8);
    // the offsets 0, 12 and 16 show there is no padding between them.
    EXPECT_EQ(sizeof(V3F_C4B_T2F), 24u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, vertices), 0u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, texCoords), 16u);
    // A quad is four 24-byte vertices, so bl at 24 is the second vertex and br at 72 the fourth.
    EXPECT_EQ(sizeof(V3F_C4B_T2F_Quad), 96u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, bl), 24u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, br), 72u);
}

TEST(Types, BlendFuncDefaultsToNoBlending)
{
    const BlendFunc blend;
    // GL_ONE and GL_ZERO make the source replace the destination.
    EXPECT_EQ(blend.src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(blend.dst, static_cast<GLenum>(GL_ZERO));
}

TEST(Types, ByteAndFloatColoursCompareByTheirOwnRules)
{
    struct Case {
        Color4B bytes;
        Color4F floats;
        bool bytesDiffer; // Color4B != Color4F
        bool floatsDiffer; // Color4F != Color4B
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Per the rows, Color4B != Color4F scales the floats by 255 and truncates, while Color4F !=
    // Color4B compares in floats, so the two answers can disagree.
    const Case cases[] = {
        {{255, 0, 128, 255}, {1.0f, 0.0f, 128 / 255.0f, 1.0f}, false, false},
        // 0.5 x 255 = 127.5 truncates to 127, but 127 / 255 is not 0.5.
        {{127, 127, 127, 127}, {0.5f, 0.5f, 0.5f, 0.5f}, false, true},
        {{128, 0, 0, 0}, {0.5f, 0.0f, 0.0f, 0.0f}, true, true},
        // Only the low byte of the truncated value counts.
        {{0, 0, 0, 254}, {0.0f, 0.0f, 0.0f, 2.0f}, false, true},
        {{0, 0, 0, 0}, {nan, 0.0f, 0.0f, 0.0f}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes != c.floats, c.bytesDiffer) << int(c.bytes.r) << " " << c.floats.r;
        EXPECT_EQ(c.floats != c.bytes, c.floatsDiffer) << int(c.bytes.r) << " " << c.floats.r;
    }
}

TEST(Types, FloatColourFromBytesDividesBy255)
{
    // For example, 51 / 255 is 0.2 and 102 / 255 is 0.4.
    const Color4F color(Color4B(255, 51, 0, 102));
    EXPECT_EQ(color, Color4F(1.0f, 51 / 255.0f, 0.0f, 102 / 255.0f));
}
