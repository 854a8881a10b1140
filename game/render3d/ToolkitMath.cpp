/*
 * Column-major 4x4 matrix and quaternion routines on raw float arrays. The products build into a
 * temporary, so every output may alias an input. LookAt and Frustum post-multiply an existing
 * matrix; AffineInverse inverts only the 3x3 part and the translation.
 */
#include "game/render3d/ToolkitMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shorter vectors are left as they are rather than divided by nearly zero.
constexpr float kMinLength = 2e-37f;

void normalizeIfLong(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length < kMinLength)
        return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void MatrixMultiply(const float* a, const float* b, float* out)
{
    // product(r, c) = sum over k of a(r, k) × b(k, c), with element (r, c) stored at 4c + r.
    float product[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * column + k];
            product[4 * column + row] = sum;
        }
    }
    std::memcpy(out, product, sizeof(product));
}

void MatrixLookAt(float* m, const float* eye, const float* target, const float* up)
{
    // z points from the target to the eye. With eye (0, 0, 5), target at the origin and up (0, 1,
    // 0), z = (0, 0, 1), x = up × z = (1, 0, 0), y = z × x = (0, 1, 0), and the translation column
    // is (0, 0, −5).
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    normalizeIfLong(z);
    float x[3];
    cross(up, z, x);
    // y comes from x before x is normalised.
    float y[3];
    cross(z, x, y);
    normalizeIfLong(x);
    normalizeIfLong(y);

    // Stored column-major, this puts x, y and z as the rows of the 3x3 part, followed by the eye
    // moved into that frame.
    const float view[16] = {
        x[0], y[0], z[0], 0.0f,
        x[1], y[1], z[1], 0.0f,
        x[2], y[2], z[2], 0.0f,
        -dot3(x, eye), -dot3(y, eye), -dot3(z, eye), 1.0f,
    };
    MatrixMultiply(m, view, m);
}

void MatrixFrustum(float* m, float left, float right, float bottom, float top, float nearDistance,
                   float farDistance)
{
    if (nearDistance < 0.0f || farDistance < 0.0f || right == left || top == bottom || farDistance == nearDistance)
        return;
    float frustum[16] = {};
    frustum[0] = 2.0f * nearDistance / (right - left);
    frustum[5] = 2.0f * nearDistance / (top - bottom);
    frustum[8] = (right + left) / (right - left);
    frustum[9] = (top + bottom) / (top - bottom);
    frustum[10] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    frustum[11] = -1.0f;
    frustum[14] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
    MatrixMultiply(m, frustum, m);
}

void QuaternionToMatrix(const float* q, float* out)
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    // Each written line of the literal is a column in storage, so column 0 is (1 − 2(y² + z²),
    // 2(xy − wz), 2(xz + wy)): the transpose of the matrix as it reads.
    const float rotation[16] = {
        1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), 0.0f,
        2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), 0.0f,
        2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    std::memcpy(out, rotation, sizeof(rotation));
}

void QuaternionSlerp(const float* q1, const float* q2, float t, float* out)
{
    float d = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
    float to[4] = {q2[0], q2[1], q2[2], q2[3]};
    // q and −q are the same rotation. Flipping q2 when the dot product is negative makes the blend
    // take the shorter arc.
    if (d < 0.0f) {
        d = -d;
        for (float& component : to)
            component = -component;
    }
    t = std::clamp(t, 0.0f, 1.0f);

    float w1 = 1.0f - t;
    float w2 = t;
    // Nearly equal rotations: the sine below would be nearly zero.
    if (1.0f - d >= 0.001f) {
        const float angle = std::acos(std::min(d, 1.0f));
        const float sine = std::sin(angle);
        // Example: for d = 0 the angle is π/2 and the sine is 1, so at t = 0.5 both weights are
        // sin(π/4) ≈ 0.707.
        w1 = std::sin((1.0f - t) * angle) / sine;
        w2 = std::sin(t * angle) / sine;
    }
    // Copied, like `to`, so out may be q1 or q2.
    const float from[4] = {q1[0], q1[1], q1[2], q1[3]};
    for (int i = 0; i < 4; ++i)
        out[i] = w1 * from[i] + w2 * to[i];
}

void Matrix4FromAxes(const float* xAxis, const float* yAxis, const float* zAxis, const float* position,
                     float* out)
{
    const float matrix[16] = {
        xAxis[0], xAxis[1], xAxis[2], 0.0f,
        yAxis[0], yAxis[1], yAxis[2], 0.0f,
        zAxis[0], zAxis[1], zAxis[2], 0.0f,
        position[0], position[1], position[2], 1.0f,
    };
    std::memcpy(out, matrix, sizeof(matrix));
}

void Matrix4GetAxes(const float* m, float* xAxis, float* yAxis, float* zAxis, float* position)
{
    float* outputs[4] = {xAxis, yAxis, zAxis, position};
    for (int column = 0; column < 4; ++column) {
        // Only the first three floats of each column are copied; the fourth row is ignored.
        if (outputs[column])
            std::memcpy(outputs[column], m + 4 * column, 3 * sizeof(float));
    }
}

void AffineInverse(const float* m, float* out)
{
    // a(r, c) = m[4c + r]; cofactor transpose c(r, c) = cofactor of a(c, r).
    auto a = [m](int row, int column) { return m[4 * column + row]; };
    // The cyclic indices give signed cofactors with no explicit sign. For row 0, column 1 they
    // give a21·a02 − a22·a01, which is the cofactor of a(1, 0).
    float adjugate[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int r0 = (column + 1) % 3;
            const int r1 = (column + 2) % 3;
            const int c0 = (row + 1) % 3;
            const int c1 = (row + 2) % 3;
            adjugate[row][column] = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
        }
    }
    // Expansion along the first column, reusing the adjugate's first row.
    const float determinant = a(0, 0) * adjugate[0][0] + a(1, 0) * adjugate[0][1] + a(2, 0) * adjugate[0][2];
    if (std::fabs(determinant) <= 1.1920929e-7f) {
        std::memcpy(out, kIdentityMatrix.data(), sizeof(float) * 16);
        return;
    }
    float result[16] = {};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            result[4 * column + row] = adjugate[row][column] / determinant;
    }
    // The new translation is −(inverse 3x3 × old translation). A pure translation by (1, 2, 3)
    // inverts to (−1, −2, −3).
    for (int row = 0; row < 3; ++row)
        result[12 + row] = -(result[row] * m[12] + result[4 + row] * m[13] + result[8 + row] * m[14]);
    result[15] = 1.0f;
    std::memcpy(out, result, sizeof(result));
}
