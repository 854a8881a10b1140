/*
 * Motion helpers: Direction2D gives a flat unit direction between two points, and SmoothDamp
 * advances one value toward a target per frame, keeping its velocity in the caller's variable from
 * call to call.
 */
#include "game/base/MotionHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShortestLength = 2e-37f;
constexpr float kShortestSmoothTime = 0.0001f;

} // namespace

void Direction2D(const float* from, const float* to, float* out)
{
    out[0] = to[0] - from[0];
    out[1] = to[1] - from[1];
    out[2] = 0.0f;
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1]);
    // Below the threshold the raw difference is kept, so two equal points give a zero vector
    // instead of a division by zero.
    if (length >= kShortestLength) {
        out[0] /= length;
        out[1] /= length;
    }
}

float SmoothDamp(float& velocity, float current, float target, float smoothTime, float maximumSpeed,
                 float frameTime)
{
    // A smooth time below 0.0001 is raised to it so that omega = 2 / t stays finite.
    const float t = std::max(kShortestSmoothTime, smoothTime);
    const float omega = 2.0f / t;
    const float x = omega * frameTime;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maximumChange = maximumSpeed * t;
    // min/max rather than clamp: a negative maximum speed must not break the bounds' order.
    const float change = std::max(-maximumChange, std::min(current - target, maximumChange));
    const float temp = (velocity + omega * change) * frameTime;
    velocity = (velocity - omega * temp) * k;
    const float result = (current - change) + (change + temp) * k;
    // Both sides agree when the result has passed the target from where current started (current
    // 0, target 10, result 10.5), or when current already equals target and the result is not
    // above it; then the value snaps to the target and the velocity stops.
    if ((target - current > 0.0f) == (result > target)) {
        velocity = 0.0f;
        return target;
    }
    return result;
}
