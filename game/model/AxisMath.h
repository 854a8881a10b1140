#pragma once

#include "game/render3d/ToolkitMath.h"

#include "engine/math/Vec3.h"

// The placement maths that objects, actives, effects, composite parts and
// the screens' model views share.

// Vectors shorter than this are left as they are by the normalisations of
// placement.
inline constexpr float kShortestAxis = 2e-37f;

// The model matrix of a placement: the axes as columns (w = 0), the
// translation as the last column (w = 1), column-major.
Matrix4x4 MatrixFromAxes(const engine::Vec3& xAxis, const engine::Vec3& yAxis, const engine::Vec3& zAxis,
                         const engine::Vec3& translation);

// Normalises in place; a length below 2e-37 leaves the vector unchanged.
void NormalizeVec3(engine::Vec3& v);
