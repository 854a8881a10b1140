/*
 * Builds the camera's basis from its eye towards a target, and holds the shared follow distance.
 */
#include "game/ui/ViewCameraStandIn.h"

#include <cmath>

float ViewCameraDistance = 1500.0f;

namespace {

void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A near-zero vector is left as it is, so nothing divides by zero; when looking straight down,
    // right and up stay zero.
    if (length < 2e-37f)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

} // namespace

void ViewCamera::LookAt(const float target[3])
{
    for (int i = 0; i < 3; ++i)
        forward[i] = target[i] - eye[i];
    right[0] = forward[1];
    right[1] = -forward[0];
    right[2] = 0.0f;
    // Up is taken from the unnormalised vectors; only its direction matters, because it is
    // normalised afterwards.
    up[0] = right[1] * forward[2] - right[2] * forward[1];
    up[1] = right[2] * forward[0] - right[0] * forward[2];
    up[2] = right[0] * forward[1] - right[1] * forward[0];
    Normalise(right);
    Normalise(forward);
    Normalise(up);
}
