#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

namespace engine {

// A 4x4 matrix in column-major order: element (row r, column c) is m[4c + r],
// the translation sits in m[12], m[13], m[14]. A x B applies B first.
class Mat4 {
public:
    // The identity.
    constexpr Mat4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }

    static void createTranslation(float x, float y, float z, Mat4* dst);
    // The quaternion is used as given, not normalised.
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
        float upX, float upY, float upZ, Mat4* dst);
    // Field of view in degrees. A view of 0 or 180 degrees (any multiple of a
    // half turn) has no usable tangent: dst is left untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
        float zFar, Mat4* dst);
    // dst = m1 x m2. Every input is read before dst is written, so dst may be either operand.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    void setIdentity();
    void transpose();
    // In place. A matrix whose determinant is within kMathTiny of 0 is left
    // unchanged and the result is false.
    bool inverse();
    // A singular matrix comes back unchanged.
    Mat4 getInversed() const;
    // Extracts the rotation of the upper 3x3 with its scale removed. False when
    // a column is too short to divide by; true without touching anything when
    // rotation is null.
    bool decompose(Quaternion* rotation) const;

    // Post-multiplying edits: this = this x R, this x S, this x T.
    void rotateZ(float angle);
    void scale(float sx, float sy, float sz);
    void translate(float x, float y, float z);

    // As a point (w = 1, no division by the resulting w).
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* dst) const;
    // All four components; dst may be the input.
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;

    Mat4 operator*(const Mat4& mat) const;
    Vec4 operator*(const Vec4& vector) const;

    static const Mat4 IDENTITY;

    float m[16];
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace engine
