#pragma once

namespace engine {

// Tolerances and angle constants shared by the maths types, all single precision.
constexpr float kMathTiny = 2e-37f;    // lengths and determinants
constexpr float kMathEpsilon = 1e-6f;  // traces and angles
constexpr float kFloatEpsilon = 1.1920929e-7f; // fuzzy equality of points, sizes and rectangles
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;

} // namespace engine
