/*
 * Builds a placement matrix from three axes and a translation, and normalises vectors without
 * dividing by a near-zero length.
 */
#include "game/model/AxisMath.h"

#include <cmath>

Matrix4x4 MatrixFromAxes(const engine::Vec3& xAxis, const engine::Vec3& yAxis, const engine::Vec3& zAxis,
                         const engine::Vec3& translation)
{
    const float x[3] = {xAxis.x, xAxis.y, xAxis.z};
    const float y[3] = {yAxis.x, yAxis.y, yAxis.z};
    const float z[3] = {zAxis.x, zAxis.y, zAxis.z};
    const float t[3] = {translation.x, translation.y, translation.z};
    Matrix4x4 matrix;
    Matrix4FromAxes(x, y, z, t, matrix.data());
    return matrix;
}

void NormalizeVec3(engine::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // This avoids dividing by a zero or denormal-scale length.
    if (length < kShortestAxis)
        return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}
