#pragma once

namespace engine {

// Tolerances shared by the maths types.
constexpr float kMathTiny = 2e-37f;      // lengths and determinants
constexpr float kMathEpsilon = 1e-6f;    // traces and angles
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;

} // namespace engine
