#pragma once

// out = (to.x - from.x, to.y - from.y, 0), normalised unless its length is
// below 2e-37. Vectors are three floats.
void Direction2D(const float* from, const float* to, float* out);

// Moves current toward target like a critically damped spring that never
// passes the target; velocity is carried from call to call. The change per
// call is limited to maximumSpeed x smoothTime.
float SmoothDamp(float& velocity, float current, float target, float smoothTime, float maximumSpeed,
                 float frameTime);
