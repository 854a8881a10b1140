/*
 * Builds and edits column-major 4x4 matrices. The create functions overwrite dst whole, while
 * rotateZ, scale and translate build a small matrix and post-multiply it through multiply. inverse
 * and decompose share the Minors helper for the determinant, and getInversed and the operators
 * wrap the in-place or dst-taking forms. multiply, transformPoint and transformVector read every
 * input before writing, so the output may alias an input.
 */
#include "engine/math/Mat4.h"

#include "engine/math/MathBase.h"
#include "engine/math/ProductColumn.h"

#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace engine {

namespace {

// 2x2 minors of the first two and the last two groups of four elements, the
// shared terms of the determinant and the adjugate.
struct Minors {
    // a0..a5 are the 2x2 minors of columns 0 and 1 (m[0..7]) over the row pairs 01, 02, 03, 12,
    // 13, 23; b0..b5 are the same minors of columns 2 and 3.
    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4])
        , a1(m[0] * m[6] - m[2] * m[4])
        , a2(m[0] * m[7] - m[3] * m[4])
        , a3(m[1] * m[6] - m[2] * m[5])
        , a4(m[1] * m[7] - m[3] * m[5])
        , a5(m[2] * m[7] - m[3] * m[6])
        , b0(m[8] * m[13] - m[9] * m[12])
        , b1(m[8] * m[14] - m[10] * m[12])
        , b2(m[8] * m[15] - m[11] * m[12])
        , b3(m[9] * m[14] - m[10] * m[13])
        , b4(m[9] * m[15] - m[11] * m[13])
        , b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // This is a Laplace expansion along the first two columns: each minor is paired with its
    // complementary one (a0 rows 0-1 with b5 rows 2-3). For the identity, a0 = b5 = 1 and the
    // others are 0, so the result is 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }

    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;
};

} // namespace

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    // Column 3 holds the translation; the identity assigned just before supplies the rest.
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    // The doubled components fold the rotation formula's factor 2 into each product (yy2 = 2y²).
    // For q = (0, 0, 0, 1) every product is 0 and the result is the identity.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    float* m = dst->m;
    m[0] = 1.0f - yy2 - zz2;
    m[1] = xy2 + wz2;
    m[2] = xz2 - wy2;
    m[3] = 0.0f;
    m[4] = xy2 - wz2;
    m[5] = 1.0f - xx2 - zz2;
    m[6] = yz2 + wx2;
    m[7] = 0.0f;
    m[8] = xz2 + wy2;
    m[9] = yz2 - wx2;
    m[10] = 1.0f - xx2 - yy2;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
    float upX, float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zAxis;
    // zAxis points from the target back to the eye, so the view looks down -z. up only yields
    // xAxis; yAxis is recomputed from z and x, so the axes stay orthogonal when up is not
    // perpendicular to the view.
    Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zAxis);
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(up, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* m = dst->m;
    // The axes go in as rows (m[0], m[4], m[8] is xAxis). That is the transpose of the camera
    // rotation, which is its inverse for orthonormal axes.
    m[0] = xAxis.x;
    m[1] = yAxis.x;
    m[2] = zAxis.x;
    m[3] = 0.0f;
    m[4] = xAxis.y;
    m[5] = yAxis.y;
    m[6] = zAxis.y;
    m[7] = 0.0f;
    m[8] = xAxis.z;
    m[9] = yAxis.z;
    m[10] = zAxis.z;
    m[11] = 0.0f;
    // The eye expressed in the camera axes, negated, so the eye itself maps to the origin.
    m[12] = -xAxis.dot(eye);
    m[13] = -yAxis.dot(eye);
    m[14] = -zAxis.dot(eye);
    m[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    // theta is half the field of view in radians. A remainder within kMathEpsilon of 0 puts theta
    // on a multiple of kQuarterTurn, and the function returns before dst is touched.
    const float theta = fieldOfView * kDegreesToRadians * 0.5f;
    if (std::fabs(std::fmod(theta, kQuarterTurn)) < kMathEpsilon) {
        return;
    }
    const float factor = 1.0f / std::tan(theta);
    const float fn = 1.0f / (zFar - zNear);

    std::memset(dst->m, 0, sizeof(dst->m));
    // For fieldOfView 90 and aspectRatio 2, tan(theta) = 1, so m[0] = 0.5 and m[5] = 1. With zNear
    // 1 and zFar 3, fn = 0.5, m[10] = -2 and m[14] = -3. Then z = -1 gives z' = -1, w = 1 (depth
    // -1), and z = -3 gives z' = 3, w = 3 (depth 1); m[11] = -1 copies -z into w.
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    dst->m[10] = -(zFar + zNear) * fn;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
    Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    // Maps left..right, bottom..top and -zNear..-zFar onto -1..1; each pair is a divisor and must
    // differ. With left 0 and right 4, m[0] = 0.5 and m[12] = -1, so x = 0 lands on -1 and x = 4
    // on 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    // Column c of the product is m1's columns weighted by column c of m2,
    // four elements at a time. Every column is computed before any is
    // stored, so dst may be either operand.
    const __m128 a0 = _mm_loadu_ps(m1.m);
    // Unaligned loads and stores are used because m is declared with no alignment beyond float;
    // a0..a3 are m1's columns.
    const __m128 a1 = _mm_loadu_ps(m1.m + 4);
    const __m128 a2 = _mm_loadu_ps(m1.m + 8);
    const __m128 a3 = _mm_loadu_ps(m1.m + 12);
    __m128 product[4];
    for (int c = 0; c < 4; ++c) {
        const float* b = m2.m + 4 * c;
        product[c] = productColumn(a0, a1, a2, a3, b[0], b[1], b[2], b[3]);
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(dst->m + 4 * c, product[c]);
}

void Mat4::setIdentity()
{
    *this = IDENTITY;
}

void Mat4::transpose()
{
    // Only positions above the diagonal (r < c) drive the loop, so each off-diagonal pair swaps
    // once; visiting both halves would swap every pair back.
    for (int c = 1; c < 4; ++c) {
        for (int r = 0; r < c; ++r) {
            const float t = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = t;
        }
    }
}

bool Mat4::inverse()
{
    // The minors and every cofactor read the original m, so m is overwritten only after all
    // sixteen cofactors exist.
    const Minors k(m);
    const float det = k.determinant();
    // On this path m is left exactly as it was.
    if (std::fabs(det) <= kMathTiny) {
        return false;
    }

    // Cofactors from the same minors. Read four at a time the array is the
    // transpose of the matrix, and the inverse of a transpose is the transpose
    // of the inverse, so the result lands in the same layout.
    float adj[16];
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    // For 2 times the identity, det = a0 b5 = 16 and adj[0] = 2 b5 = 8, so m[0] = 0.5.
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        m[i] = adj[i] * invDet;
    }
    return true;
}

Mat4 Mat4::getInversed() const
{
    // The bool from inverse() is dropped: a singular matrix comes back as a plain copy.
    Mat4 result = *this;
    result.inverse();
    return result;
}

bool Mat4::decompose(Quaternion* rotation) const
{
    if (!rotation) {
        return true;
    }

    Vec3 xAxis(m[0], m[1], m[2]);
    Vec3 yAxis(m[4], m[5], m[6]);
    Vec3 zAxis(m[8], m[9], m[10]);
    // Each column's length is the scale along that axis.
    const float scaleX = std::sqrt(xAxis.dot(xAxis));
    const float scaleY = std::sqrt(yAxis.dot(yAxis));
    float scaleZ = std::sqrt(zAxis.dot(zAxis));
    // A mirrored matrix keeps its reflection in the z scale, not in the rotation.
    if (Minors(m).determinant() < 0.0f) {
        scaleZ = -scaleZ;
    }
    // A column this short cannot be divided out below; rotation stays untouched.
    if (scaleX < kMathTiny || scaleY < kMathTiny || std::fabs(scaleZ) < kMathTiny) {
        return false;
    }
    xAxis = xAxis * (1.0f / scaleX);
    yAxis = yAxis * (1.0f / scaleY);
    zAxis = zAxis * (1.0f / scaleZ);

    // Take the square root of the largest of w, x, y and z terms to stay clear
    // of dividing by a near-zero value.
    const float trace = xAxis.x + yAxis.y + zAxis.z + 1.0f;
    // For a unit quaternion, trace equals 4w². For the identity, trace = 4, s = 0.25 and w = 1,
    // with x = y = z = 0.
    if (trace > kMathEpsilon) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yAxis.z - zAxis.y) * s;
        rotation->y = (zAxis.x - xAxis.z) * s;
        rotation->z = (xAxis.y - yAxis.x) * s;
    } else if (xAxis.x > yAxis.y && xAxis.x > zAxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + xAxis.x - yAxis.y - zAxis.z);
        rotation->w = (yAxis.z - zAxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yAxis.x + xAxis.y) * s;
        rotation->z = (zAxis.x + xAxis.z) * s;
    } else if (yAxis.y > zAxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yAxis.y - xAxis.x - zAxis.z);
        rotation->w = (zAxis.x - xAxis.z) * s;
        rotation->x = (yAxis.x + xAxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zAxis.y + yAxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zAxis.z - xAxis.x - yAxis.y);
        rotation->w = (xAxis.y - yAxis.x) * s;
        rotation->x = (zAxis.x + xAxis.z) * s;
        rotation->y = (zAxis.y + yAxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

void Mat4::rotateZ(float angle)
{
    // angle is in radians, as std::cos takes it. r starts as the identity and only its upper-left
    // 2x2 changes; post-multiplying applies the rotation before this matrix, in its local frame.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Mat4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    multiply(*this, r, this);
}

void Mat4::scale(float sx, float sy, float sz)
{
    // The scale is applied before the existing transform, so a translate called afterwards is
    // scaled by it.
    Mat4 s;
    s.m[0] = sx;
    s.m[5] = sy;
    s.m[10] = sz;
    multiply(*this, s, this);
}

void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(*this, t, this);
}

void Mat4::transformPoint(Vec3* point) const
{
    transformPoint(*point, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* dst) const
{
    // Copied first so dst may be point. w is taken as 1: the translation column is added and the
    // bottom row goes unread.
    const Vec3 p = point;
    dst->x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    dst->y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    dst->z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
}

void Mat4::transformVector(Vec4* vector) const
{
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const
{
    // Copied first so dst may be vector; w = 0 leaves out the translation.
    const Vec4 v = vector;
    dst->x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w;
    dst->y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w;
    dst->z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w;
    dst->w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
}

Mat4 Mat4::operator*(const Mat4& mat) const
{
    Mat4 result;
    multiply(*this, mat, &result);
    return result;
}

Vec4 Mat4::operator*(const Vec4& vector) const
{
    Vec4 result;
    transformVector(vector, &result);
    return result;
}

} // namespace engine
