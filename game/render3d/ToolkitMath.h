#pragma once

#include <array>

// The 3D toolkit's own matrix and quaternion routines on plain float arrays.
// A matrix is 16 floats, column-major (row r, column c at 4c + r, the
// translation in 12, 13, 14); a vector is x, y, z; a quaternion x, y, z, w.
// They sit beside the engine's Mat4 because the toolkit, the world and the
// dialog model views share these exact conventions, which differ from the
// engine's in places (the quaternion's rotation matrix).

using Matrix4x4 = std::array<float, 16>;

inline constexpr Matrix4x4 kIdentityMatrix = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                              0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// out = a x b. Both inputs are read before out is written, so out may be a or b.
void MatrixMultiply(const float* a, const float* b, float* out);
// The same product under the name the interface code knows it by.
inline void Matrix4Multiply(const float* a, const float* b, float* out) { MatrixMultiply(a, b, out); }

// m = m x V, V the view from eye towards target with the given up vector.
// An up vector parallel to the view leaves V's x and y rows zero.
void MatrixLookAt(float* m, const float* eye, const float* target, const float* up);

// m = m x F, F the perspective frustum. m is left alone for a negative near
// or far, or an empty width, height or depth; a near of 0 is accepted.
void MatrixFrustum(float* m, float left, float right, float bottom, float top, float nearDistance,
                   float farDistance);

// The rotation of q as given (not normalised first).
void QuaternionToMatrix(const float* q, float* out);

// Spherical interpolation from q1 to q2 with t clamped to 0 .. 1, taking the
// short way round; the result is not renormalised.
void QuaternionSlerp(const float* q1, const float* q2, float t, float* out);

// Columns 0, 1, 2 = the axes (fourth element 0), column 3 = (position, 1).
void Matrix4FromAxes(const float* xAxis, const float* yAxis, const float* zAxis, const float* position,
                     float* out);
// The inverse split; any output may be null.
void Matrix4GetAxes(const float* m, float* xAxis, float* yAxis, float* zAxis, float* position);

// The inverse of an affine matrix (3x3 part in the first three columns,
// translation in the fourth). A 3x3 part whose determinant is within float
// epsilon of 0 has no usable inverse: the identity comes back instead.
void AffineInverse(const float* m, float* out);
