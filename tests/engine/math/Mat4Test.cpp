/*
 * Tests Mat4 against values worked out by hand. Elements are stored column by column: m[4 * column
 * + row] holds each entry, and m[12..14] hold the translation. translate, scale and rotateZ
 * multiply onto the right, so the newest one acts on a point first. The create tests start from a
 * sentinel, so under sameBits any element left unwritten shows up, as does any change to a
 * destination that must stay untouched. inverse and decompose report failure through their return
 * value and then leave their outputs as they were.
 */
#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace engine;

namespace {

// Writes the values in storage order, so each run of four is one column; elements past the last
// value keep the identity that the default constructor sets.
Mat4 fromColumns(std::initializer_list<float> values)
{
    Mat4 result;
    int i = 0;
    for (float v : values) {
        result.m[i++] = v;
    }
    return result;
}

// The default constructor gives the identity, so a zero matrix has to be cleared by hand.
Mat4 zero()
{
    Mat4 result;
    std::memset(result.m, 0, sizeof(result.m));
    return result;
}

// A matrix no test can mistake for a computed one.
Mat4 sentinel()
{
    // Elements run from 100 to 115, values that none of the expected matrices in these tests
    // contain.
    Mat4 result;
    for (int i = 0; i < 16; ++i) {
        result.m[i] = 100.0f + static_cast<float>(i);
    }
    return result;
}

// Compares raw bytes, so it demands exact equality with no tolerance; it is used where two paths
// must agree exactly or a destination must be untouched.
bool sameBits(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

void expectNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Translated, rotated about z and unevenly scaled: affine and invertible.
Mat4 affineSample()
{
    // Each call multiplies onto the right, so a point is scaled first, then turned by 0.7 radians
    // about z, then moved by (3, -2, 5).
    Mat4 m;
    m.translate(3.0f, -2.0f, 5.0f);
    m.rotateZ(0.7f);
    m.scale(2.0f, 0.5f, 3.0f);
    return m;
}

// Not affine: every element in use.
Mat4 generalSample()
{
    // Columns (2,1,0,1), (-1,3,2,0), (0,1,4,-2), (1,0,1,3): the bottom row is (1, 0, -2, 3)
    // instead of (0, 0, 0, 1).
    return fromColumns({2, 1, 0, 1, -1, 3, 2, 0, 0, 1, 4, -2, 1, 0, 1, 3});
}

} // namespace

TEST(Mat4, DefaultAndSetIdentityGiveTheIdentity)
{
    // The identity reads the same in row and column order, so one array checks both the default
    // constructor and IDENTITY.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(Mat4().m, identity, sizeof(identity)), 0);
    EXPECT_EQ(std::memcmp(Mat4::IDENTITY.m, identity, sizeof(identity)), 0);

    Mat4 m = generalSample();
    m.setIdentity();
    EXPECT_TRUE(sameBits(m, Mat4::IDENTITY));
}

TEST(Mat4, TransposeSwapsRowsAndColumns)
{
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = static_cast<float>(i);
    }
    m.transpose();
    // Element i started as i; after transposing, the entry at column c and row r must hold the old
    // entry at column r and row c, index 4 * r + c.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(m.m[4 * c + r], static_cast<float>(4 * r + c)) << "row " << r << " column " << c;
        }
    }
}

TEST(Mat4, MultiplyAppliesTheRightOperandFirst)
{
    Mat4 t, s;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &t);
    s.scale(2.0f, 2.0f, 2.0f);

    // t * s scales first: (1, 1, 1) becomes (2, 2, 2) and then (3, 4, 5).
    Vec3 p(1.0f, 1.0f, 1.0f);
    (t * s).transformPoint(&p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(p.z, 5.0f);

    Mat4 viaStatic;
    Mat4::multiply(t, s, &viaStatic);
    EXPECT_TRUE(sameBits(viaStatic, t * s));
}

TEST(Mat4, MultiplyMayWriteIntoEitherOperand)
{
    const Mat4 a = generalSample();
    const Mat4 b = affineSample();
    Mat4 expected;
    Mat4::multiply(a, b, &expected);

    // Each case also passes an operand as the destination, and the result must match the
    // separately stored product bit for bit.
    Mat4 first = a;
    Mat4::multiply(first, b, &first);
    EXPECT_TRUE(sameBits(first, expected));

    Mat4 second = b;
    Mat4::multiply(a, second, &second);
    EXPECT_TRUE(sameBits(second, expected));

    Mat4 both = a;
    Mat4 square;
    Mat4::multiply(a, a, &square);
    Mat4::multiply(both, both, &both);
    EXPECT_TRUE(sameBits(both, square));
}

TEST(Mat4, TranslateAfterScaleMovesByScaledAmounts)
{
    Mat4 m;
    m.scale(2.0f, 2.0f, 2.0f);
    m.translate(1.0f, 2.0f, 3.0f);
    // m is scale times translation, so the translation column is (1, 2, 3) * 2 = (2, 4, 6), while
    // the diagonal keeps 2 and m[15] stays 1.
    EXPECT_EQ(m.m[12], 2.0f);
    EXPECT_EQ(m.m[13], 4.0f);
    EXPECT_EQ(m.m[14], 6.0f);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Mat4, ScaleAndRotateZPostMultiply)
{
    Mat4 m;
    m.translate(5.0f, 6.0f, 7.0f);
    m.scale(2.0f, 3.0f, 4.0f);
    Vec3 p(1.0f, 1.0f, 1.0f);
    m.transformPoint(&p);
    // The scale acts first: (1, 1, 1) becomes (2, 3, 4), and the translation then gives (7, 9,
    // 11).
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 9.0f);
    EXPECT_EQ(p.z, 11.0f);

    // Counter-clockwise about z, applied before the translation already held.
    Mat4 r;
    r.translate(10.0f, 0.0f, 0.0f);
    // acos(-1) is pi, so this is a quarter turn: (1, 0, 0) turns to (0, 1, 0) and then moves to
    // (10, 1, 0).
    r.rotateZ(std::acos(-1.0f) / 2.0f);
    Vec3 q;
    r.transformPoint(Vec3(1.0f, 0.0f, 0.0f), &q);
    EXPECT_NEAR(q.x, 10.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
}

TEST(Mat4, CreateRotationUsesTheQuaternionAsGiven)
{
    // Not a unit quaternion: the products come out unscaled.
    Mat4 m;
    Mat4::createRotation(Quaternion(1.0f, 2.0f, 3.0f, 4.0f), &m);
    // With x, y, z, w = 1, 2, 3, 4, the first column is 1 - 2(2*2 + 3*3) = -25, 2(1*2 + 4*3) = 28
    // and 2(1*3 - 4*2) = -10; a tolerance of zero demands these exact integers.
    expectNear(m, fromColumns({-25, 28, -10, 0, -20, -19, 20, 0, 22, 4, -9, 0, 0, 0, 0, 1}), 0.0f);

    const float h = std::sqrt(0.5f);
    Mat4::createRotation(Quaternion(0.0f, 0.0f, h, h), &m); // a quarter turn about z
    Vec3 p(1.0f, 0.0f, 0.0f);
    m.transformPoint(&p);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(Mat4, CreatePerspectiveForSixtyDegrees)
{
    Mat4 m = sentinel();
    Mat4::createPerspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f, &m);
    Mat4 expected = zero();
    // Half of 60 degrees gives 1 / tan(30) = 1.7320508 for m[5], and m[0] divides it by the 4/3
    // aspect. With near 1 and far 1000, m[10] = -1001 / 999 and m[14] = -2000 / 999, while m[11] =
    // -1 makes w the negated view depth.
    expected.m[0] = 1.2990381f;
    expected.m[5] = 1.7320508f;
    expected.m[10] = -1.002002f;
    expected.m[11] = -1.0f;
    expected.m[14] = -2.002002f;
    expectNear(m, expected, 1e-6f);
}

TEST(Mat4, CreatePerspectiveWithoutUsableTangentLeavesDestinationUntouched)
{
    // Half-angles of 0, 90 and 180 degrees put the tangent near zero or near infinity; each call
    // must leave every sentinel element in place.
    for (float fieldOfView : {0.0f, 180.0f, 360.0f}) {
        Mat4 m = sentinel();
        Mat4::createPerspective(fieldOfView, 4.0f / 3.0f, 1.0f, 1000.0f, &m);
        EXPECT_TRUE(sameBits(m, sentinel())) << fieldOfView << " degrees";
    }

    Mat4 m = sentinel();
    // 179 degrees, a half-angle of 89.5, must still write the destination.
    Mat4::createPerspective(179.0f, 1.0f, 1.0f, 10.0f, &m);
    EXPECT_FALSE(sameBits(m, sentinel()));
}

TEST(Mat4, CreateOrthographicOffCenterForTheWindow)
{
    Mat4 m = sentinel();
    Mat4::createOrthographicOffCenter(0.0f, 800.0f, 0.0f, 600.0f, -1024.0f, 1024.0f, &m);
    // For left 0, right 800, bottom 0, top 600 and depth -1024..1024: m[0] = 2 / 800, m[5] = 2 /
    // 600 and m[10] = -2 / 2048. The last column (-1, -1, 0, 1) shifts the window's origin to the
    // clip-space corner, and the symmetric depth range needs no shift.
    Mat4 expected = fromColumns({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 1});
    expected.m[0] = 0.0025f;
    expected.m[5] = 2.0f / 600.0f;
    expected.m[10] = -0.0009765625f;
    expectNear(m, expected, 0.0f);

    // The corners of the window reach the corners of clip space.
    Vec3 p(800.0f, 600.0f, 0.0f);
    // 800 * 0.0025 - 1 = 1 and 600 * (2 / 600) - 1 = 1.
    m.transformPoint(&p);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
}

TEST(Mat4, CreateLookAtAlongMinusZIsATranslation)
{
    Mat4 m = sentinel();
    Mat4::createLookAt(0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, &m);
    Mat4 expected;
    // Looking from (0, 0, 10) towards the origin with y up already matches the camera axes, so
    // only the eye's offset remains: exactly -10 in z.
    expected.m[14] = -10.0f;
    expectNear(m, expected, 0.0f);
}

TEST(Mat4, CreateLookAtPutsTheEyeAtTheOriginFacingTheTarget)
{
    // The up vector needs no normalising by the caller.
    Mat4 m;
    // The target lies (3, 4, 0) from the eye, 5 units away, and the up vector (0, 0, 2) has length
    // 2.
    Mat4::createLookAt(1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 3.0f, 0.0f, 0.0f, 2.0f, &m);

    Vec3 eye(1.0f, 2.0f, 3.0f);
    m.transformPoint(&eye);
    EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-6f);

    // The camera looks down its own -z, so the target 5 units ahead maps to (0, 0, -5).
    Vec3 target(4.0f, 6.0f, 3.0f);
    m.transformPoint(&target);
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    EXPECT_NEAR(target.z, -5.0f, 1e-5f);

    // w = 0 makes this a direction, which skips the translation, so world z, the given up, must
    // come out as view y.
    const Vec4 up = m * Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    EXPECT_NEAR(up.z, 0.0f, 1e-6f);
}

TEST(Mat4, PerspectiveLookAtOfTheWindowFramesIt)
{
    // The 3D projection of an 800 x 600 window: the eye sits where a 60-degree
    // view just spans the window's height.
    const float w = 800.0f, h = 600.0f, zEye = h / 1.1566f;
    Mat4 projection, view;
    // 600 / 1.1566 puts the eye about 518.8 units from the window plane; near 10 and far zEye +
    // 300 keep the plane z = 0 between them.
    Mat4::createPerspective(60.0f, w / h, 10.0f, zEye + h / 2.0f, &projection);
    Mat4::createLookAt(w / 2.0f, h / 2.0f, zEye, w / 2.0f, h / 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, &view);
    const Mat4 clip = projection * view;

    struct Case {
        Vec3 window;
        float ndcX, ndcY;
    };
    const Case cases[] = {{{400.0f, 300.0f, 0.0f}, 0.0f, 0.0f}, {{800.0f, 600.0f, 0.0f}, 1.0f, 1.0f},
        {{0.0f, 0.0f, 0.0f}, -1.0f, -1.0f}};
    for (const Case& c : cases) {
        const Vec4 v = clip * Vec4(c.window.x, c.window.y, c.window.z, 1.0f);
        // Dividing by w gives normalised device coordinates. The top edge reaches 300 / 518.8 /
        // tan(30), about 1.0016, which the 0.005 tolerance covers.
        EXPECT_NEAR(v.x / v.w, c.ndcX, 0.005f) << c.window.x << "," << c.window.y;
        EXPECT_NEAR(v.y / v.w, c.ndcY, 0.005f) << c.window.x << "," << c.window.y;
    }
}

TEST(Mat4, InverseUndoesTheMatrix)
{
    Mat4 perspective;
    Mat4::createPerspective(60.0f, 1.5f, 10.0f, 500.0f, &perspective);
    // The perspective sample has no (0, 0, 0, 1) bottom row either, so inverse is checked beyond
    // affine matrices, and both multiplication orders must give the identity.
    for (const Mat4& sample : {affineSample(), generalSample(), perspective}) {
        Mat4 inv = sample;
        ASSERT_TRUE(inv.inverse());
        expectNear(sample * inv, Mat4::IDENTITY, 1e-5f);
        expectNear(inv * sample, Mat4::IDENTITY, 1e-5f);
        // getInversed must give the very bits that inverse wrote in place.
        EXPECT_TRUE(sameBits(sample.getInversed(), inv));
    }
}

TEST(Mat4, InverseOfASingularMatrixFailsAndChangesNothing)
{
    Mat4 zeroRow = generalSample();
    // Indices 1, 5, 9 and 13 are row 1 in all four columns, so the determinant is exactly zero.
    zeroRow.m[1] = zeroRow.m[5] = zeroRow.m[9] = zeroRow.m[13] = 0.0f;

    // Scaled by 1e-13 the determinant is 1e-39, inside the tiny threshold.
    Mat4 nearlySingular;
    nearlySingular.scale(1e-13f, 1e-13f, 1e-13f);

    // On failure inverse returns false and m keeps every bit, while getInversed returns the matrix
    // as given.
    for (const Mat4& singular : {zeroRow, nearlySingular, zero()}) {
        Mat4 m = singular;
        EXPECT_FALSE(m.inverse());
        EXPECT_TRUE(sameBits(m, singular));
        EXPECT_TRUE(sameBits(singular.getInversed(), singular));
    }

    // Just above the threshold (determinant 1e-36) the inverse exists.
    Mat4 small;
    // The inverse's diagonal is 1e12, and 1e6 is allowed for float rounding at that size.
    small.scale(1e-12f, 1e-12f, 1e-12f);
    ASSERT_TRUE(small.inverse());
    EXPECT_NEAR(small.m[0], 1e12f, 1e6f);
}

TEST(Mat4, TransformVectorUsesAllFourComponents)
{
    const Mat4 m = generalSample();
    const Vec4 v(1.0f, -2.0f, 0.5f, 2.0f);
    Vec4 out;
    m.transformVector(v, &out);
    // Each output is row r of m, entries m[r], m[4 + r], m[8 + r] and m[12 + r], dotted with v.
    // Every term is exact in float, so x = 6, y = -4.5, z = 0 and w = 6 must match exactly.
    EXPECT_EQ(out.x, 2.0f * 1.0f + -1.0f * -2.0f + 0.0f * 0.5f + 1.0f * 2.0f);
    EXPECT_EQ(out.y, 1.0f * 1.0f + 3.0f * -2.0f + 1.0f * 0.5f + 0.0f * 2.0f);
    EXPECT_EQ(out.z, 0.0f * 1.0f + 2.0f * -2.0f + 4.0f * 0.5f + 1.0f * 2.0f);
    EXPECT_EQ(out.w, 1.0f * 1.0f + 0.0f * -2.0f + -2.0f * 0.5f + 3.0f * 2.0f);

    Vec4 inPlace = v;
    m.transformVector(&inPlace);
    const Vec4 product = m * v;
    // The in-place overload and operator* must reproduce the same four values.
    for (const Vec4& r : {inPlace, product}) {
        EXPECT_EQ(r.x, out.x);
        EXPECT_EQ(r.y, out.y);
        EXPECT_EQ(r.z, out.z);
        EXPECT_EQ(r.w, out.w);
    }
}

TEST(Mat4, DecomposeRecoversTheRotation)
{
    const float h = std::sqrt(0.5f);
    // n normalises (1, 2, 3, 4), whose squares sum to 30.
    const float n = 1.0f / std::sqrt(30.0f);
    // Within a hair of a half turn the trace is too small to divide by, and the
    // largest diagonal element picks the branch; these axes lean towards x, y
    // and z in turn.
    const auto nearHalfTurn = [](float ax, float ay, float az) {
        // k scales the axis so x*x + y*y + z*z = 1 - w*w, keeping the quaternion at unit length.
        // The trace is then 4w*w - 1, so 1 + trace is only 1.6e-7.
        const float w = 2e-4f;
        const float k = std::sqrt(1.0f - w * w) / std::sqrt(ax * ax + ay * ay + az * az);
        return Quaternion(ax * k, ay * k, az * k, w);
    };
    const Quaternion rotations[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},
        {h, 0.0f, 0.0f, h},
        {1.0f * n, 2.0f * n, 3.0f * n, 4.0f * n},
        {1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},
        nearHalfTurn(0.9f, 0.3f, -0.4f),
        nearHalfTurn(0.3f, -0.9f, 0.4f),
        nearHalfTurn(-0.4f, 0.3f, 0.9f),
    };
    // Uniform, uneven, and a mirror along z; each must still give back q.
    const Vec3 scales[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 3.0f, 0.5f}, {1.0f, 1.0f, -1.0f}};

    for (const Quaternion& q : rotations) {
        for (const Vec3& s : scales) {
            Mat4 m;
            Mat4::createRotation(q, &m);
            // scale multiplies onto the right, so each rotation column is multiplied by its own
            // factor.
            m.scale(s.x, s.y, s.z);

            SCOPED_TRACE(::testing::Message() << "q " << q.x << "," << q.y << "," << q.z << "," << q.w << " scale "
                                              << s.x << "," << s.y << "," << s.z);
            // Filled with 9s, so a result that decompose never wrote cannot pass.
            Quaternion r(9.0f, 9.0f, 9.0f, 9.0f);
            ASSERT_TRUE(m.decompose(&r));
            // q and -q are the same rotation.
            const float sign = (r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w) < 0.0f ? -1.0f : 1.0f;
            EXPECT_NEAR(sign * r.x, q.x, 1e-5f);
            EXPECT_NEAR(sign * r.y, q.y, 1e-5f);
            EXPECT_NEAR(sign * r.z, q.z, 1e-5f);
            EXPECT_NEAR(sign * r.w, q.w, 1e-5f);
        }
    }
}

TEST(Mat4, DecomposeFailsOnAZeroColumn)
{
    for (int column = 0; column < 3; ++column) {
        Mat4 m = affineSample();
        // Clears the upper three entries of one column, as if that axis were scaled to zero;
        // decompose must then return false and leave r at its 9s.
        m.m[4 * column] = m.m[4 * column + 1] = m.m[4 * column + 2] = 0.0f;

        Quaternion r(9.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_FALSE(m.decompose(&r)) << "column " << column;
        EXPECT_EQ(r.x, 9.0f);
        EXPECT_EQ(r.w, 9.0f);
        // Asking for nothing always succeeds.
        EXPECT_TRUE(m.decompose(nullptr));
    }
}
