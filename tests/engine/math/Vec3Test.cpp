/*
 * Checks Vec3's normalize, cross product, subtraction, scaling, addition and dot product, each
 * worked out by hand on small numbers.
 */
#include "engine/math/Vec3.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Vec3, NormalizeScalesToUnitLengthUnlessTooShort)
{
    struct Case {
        Vec3 in, out;
    };
    // (3,4,0) has length 5, so it becomes (0.6, 0.8, 0). An input that already has unit length
    // comes back unchanged, and zero stays zero.
    const Case cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{1e-19f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, // short, but well above the tiny threshold
        // Shorter than 2e-37 (its squared length underflows): left alone rather than blown up.
        {{1e-37f, 0.0f, 0.0f}, {1e-37f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_FLOAT_EQ(v.z, c.out.z) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Vec3, CrossIsRightHandedAndMayWriteIntoAnInput)
{
    const Vec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    Vec3 z;
    Vec3::cross(x, y, &z);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);

    Vec3 a(2.0f, 3.0f, 4.0f);
    const Vec3 b(5.0f, 6.0f, 7.0f);
    // The output is the first input itself, so cross must read every component of a before writing
    // any. The expected values work out to (-3, 6, -3).
    Vec3::cross(a, b, &a);
    EXPECT_EQ(a.x, 3.0f * 7.0f - 4.0f * 6.0f);
    EXPECT_EQ(a.y, 4.0f * 5.0f - 2.0f * 7.0f);
    EXPECT_EQ(a.z, 2.0f * 6.0f - 3.0f * 5.0f);
}

TEST(Vec3, ComponentWiseArithmetic)
{
    const Vec3 a(1.0f, 2.0f, 3.0f), b(4.0f, -5.0f, 0.5f);
    Vec3 d;
    Vec3::subtract(a, b, &d);
    EXPECT_EQ(d.x, -3.0f);
    EXPECT_EQ(d.y, 7.0f);
    EXPECT_EQ(d.z, 2.5f);

    const Vec3 diff = a - b;
    EXPECT_EQ(diff.x, d.x);
    EXPECT_EQ(diff.y, d.y);
    EXPECT_EQ(diff.z, d.z);

    // b * 2 is (8, -10, 1), so adding a gives (9, -8, 4); the dot product below is 4 - 10 + 1.5 =
    // -4.5.
    const Vec3 p = a + b * 2.0f;
    EXPECT_EQ(p.x, 9.0f);
    EXPECT_EQ(p.y, -8.0f);
    EXPECT_EQ(p.z, 4.0f);

    EXPECT_EQ(a.dot(b), 4.0f - 10.0f + 1.5f);
}
