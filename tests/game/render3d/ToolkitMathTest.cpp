/*
 * Tests the column-major 4x4 matrix and quaternion helpers: multiplication with the output sharing
 * an input, the perspective frustum and the ranges it refuses, look-at, quaternion to matrix,
 * slerp, and packing axes into a matrix. Each test builds its inputs by hand and compares them
 * with elements worked out from the formulas. expectMatrix checks all sixteen elements within a
 * tolerance.
 */
#include "game/render3d/ToolkitMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The failure message names the element index, so its column is index / 4 and its row is index %
// 4.
void expectMatrix(const float* actual, const Matrix4x4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[static_cast<size_t>(i)], tolerance) << "element " << i;
}

TEST(ToolkitMath, MultiplyIsColumnMajorAndMayWriteIntoAnInput)
{
    // A translation by (1, 2, 3) after a scale by 2: the translation is not scaled.
    Matrix4x4 translate = kIdentityMatrix;
    // Elements 12 to 14 are the fourth column, which holds the translation in column-major order.
    translate[12] = 1.0f;
    translate[13] = 2.0f;
    translate[14] = 3.0f;
    Matrix4x4 scale = kIdentityMatrix;
    scale[0] = scale[5] = scale[10] = 2.0f;
    Matrix4x4 expected = scale;
    expected[12] = 1.0f;
    expected[13] = 2.0f;
    expected[14] = 3.0f;

    Matrix4x4 out{};
    // The result is translate times scale, so the scale acts first: the diagonal becomes 2 and the
    // translation column stays (1, 2, 3).
    MatrixMultiply(translate.data(), scale.data(), out.data());
    expectMatrix(out.data(), expected);

    Matrix4x4 a = translate;
    // The output is the same array as the first input and the result is unchanged, so the product
    // must not be written element by element over a term it still reads.
    MatrixMultiply(a.data(), scale.data(), a.data());
    expectMatrix(a.data(), expected);
    Matrix4x4 b = scale;
    // The same holds when the output is the second input.
    Matrix4Multiply(translate.data(), b.data(), b.data());
    expectMatrix(b.data(), expected);
}

TEST(ToolkitMath, FrustumAcceptsNearZeroAndRefusesNegativeOrEmptyRanges)
{
    Matrix4x4 m = kIdentityMatrix;
    // A near of 0 is accepted. With the frustum formulas, m[0] = 2n/(r-l) = 0, m[5] = 0 and m[14]
    // = -2fn/(f-n) = 0, while m[10] = -(f+n)/(f-n) = -10/10 = -1.
    MatrixFrustum(m.data(), -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(m[5], 0.0f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_FLOAT_EQ(m[10], -1.0f);

    struct Refused {
        float l, r, b, t, n, f;
    };
    // In order: a negative near, a negative far, left equal to right, bottom equal to top, and
    // near equal to far.
    const Refused refused[] = {
        {-1, 1, -1, 1, -1, 10}, {-1, 1, -1, 1, 1, -10}, {1, 1, -1, 1, 1, 10},
        {-1, 1, 2, 2, 1, 10},   {-1, 1, -1, 1, 5, 5},
    };
    for (const Refused& c : refused) {
        Matrix4x4 unchanged = kIdentityMatrix;
        // A marker in element 3 shows that a refused call leaves the matrix alone rather than
        // resetting it to the identity.
        unchanged[3] = 7.0f;
        const Matrix4x4 before = unchanged;
        MatrixFrustum(unchanged.data(), c.l, c.r, c.b, c.t, c.n, c.f);
        EXPECT_EQ(unchanged, before);
    }
}

TEST(ToolkitMath, FrustumMapsTheNearAndFarPlanesToTheClipRange)
{
    Matrix4x4 m = kIdentityMatrix;
    MatrixFrustum(m.data(), -2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    // A point on the near plane's top right corner and one on the far plane.
    for (const float z : {-1.0f, -100.0f}) {
        // The point lies on the corner ray x = 2·(-z), y = -z. It is (2, 1, -1) at the near plane
        // and (200, 100, -100) at the far one, and both map to x and y of 1, with depth -1 at near
        // and 1 at far.
        const float x = 2.0f * -z;
        const float y = 1.0f * -z;
        const float clipX = m[0] * x + m[8] * z;
        const float clipY = m[5] * y + m[9] * z;
        const float clipZ = m[10] * z + m[14];
        const float clipW = m[11] * z;
        EXPECT_NEAR(clipX / clipW, 1.0f, 1e-5f);
        EXPECT_NEAR(clipY / clipW, 1.0f, 1e-5f);
        EXPECT_NEAR(clipZ / clipW, z == -1.0f ? -1.0f : 1.0f, 1e-4f);
    }
}

TEST(ToolkitMath, LookAtBuildsTheViewFromTheEye)
{
    const float eye[3] = {0.0f, 0.0f, 10.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    Matrix4x4 m = kIdentityMatrix;
    // The eye is 10 along +z looking at the origin with y up, so the axes stay the identity and
    // the translation is -10 along z.
    MatrixLookAt(m.data(), eye, target, up);
    Matrix4x4 expected = kIdentityMatrix;
    expected[14] = -10.0f;
    expectMatrix(m.data(), expected);

    // Up along the view: x and y stay zero vectors (not normalised), z is the view.
    const float along[3] = {0.0f, 0.0f, 3.0f};
    Matrix4x4 degenerate = kIdentityMatrix;
    // With up parallel to the view, the cross products are zero vectors and are left unnormalised;
    // only the z axis and the translation survive.
    MatrixLookAt(degenerate.data(), eye, target, along);
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(degenerate[static_cast<size_t>(4 * column)], 0.0f);
        EXPECT_EQ(degenerate[static_cast<size_t>(4 * column + 1)], 0.0f);
    }
    EXPECT_FLOAT_EQ(degenerate[10], 1.0f);
    EXPECT_FLOAT_EQ(degenerate[14], -10.0f);
}

TEST(ToolkitMath, QuaternionMatrixFollowsTheToolkitsConvention)
{
    // Not normalised, so every element shows its own formula.
    const float q[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    Matrix4x4 m{};
    // For q = (x, y, z, w) = (1, 2, 3, 4), element 0 is 1 - 2(y² + z²) = -25. Element 1 is 2(xy -
    // zw) = -20, and element 4 is 2(xy + zw) = 28.
    QuaternionToMatrix(q, m.data());
    const Matrix4x4 expected = {
        1.0f - 2.0f * (4.0f + 9.0f), -20.0f, 2.0f * (3.0f + 8.0f), 0.0f,
        28.0f, 1.0f - 2.0f * (1.0f + 9.0f), 2.0f * (6.0f - 4.0f), 0.0f,
        2.0f * (3.0f - 8.0f), 2.0f * (6.0f + 4.0f), 1.0f - 2.0f * (1.0f + 4.0f), 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    expectMatrix(m.data(), expected);
}

TEST(ToolkitMath, SlerpTakesTheShortWayAndClampsT)
{
    const float s = std::sqrt(0.5f);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float quarter[4] = {0.0f, 0.0f, s, s}; // 90 degrees about z
    const float negatedQuarter[4] = {0.0f, 0.0f, -s, -s};
    // 0.3926991 is π/8, the half angle of a 45-degree turn about z.
    const float eighth[4] = {0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f)};
    struct Case {
        const float* q1;
        const float* q2;
        float t;
        const float* expected;
    };
    const Case cases[] = {
        {quarter, quarter, 0.3f, quarter},          // equal: the same quaternion back
        {identity, quarter, 0.5f, eighth},          // half way
        {identity, negatedQuarter, 0.5f, eighth},   // a negative dot negates q2
        {identity, quarter, -2.0f, identity},       // t clamped to 0
        {identity, quarter, 7.0f, quarter},         // and to 1
    };
    for (const Case& c : cases) {
        float out[4];
        QuaternionSlerp(c.q1, c.q2, c.t, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << "t " << c.t << " component " << i;
    }
}

TEST(ToolkitMath, AxesRoundTripThroughAMatrix)
{
    const float x[3] = {1.0f, 2.0f, 3.0f};
    const float y[3] = {4.0f, 5.0f, 6.0f};
    const float z[3] = {7.0f, 8.0f, 9.0f};
    const float p[3] = {10.0f, 11.0f, 12.0f};
    Matrix4x4 m{};
    // The axes x, y and z and the point p fill columns 0 to 3 in turn, and the bottom row becomes
    // 0, 0, 0, 1.
    Matrix4FromAxes(x, y, z, p, m.data());
    const Matrix4x4 expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(m, expected);

    float outY[3] = {};
    float outP[3] = {};
    // Null outputs are skipped. outY is column 1, so outY[2] is element 6, and outP is elements 12
    // to 14.
    Matrix4GetAxes(m.data(), nullptr, outY, nullptr, outP);
    EXPECT_EQ(outY[2], 6.0f);
    EXPECT_EQ(outP[0], 10.0f);
    EXPECT_EQ(outP[2], 12.0f);
}

} // namespace
