/*
 * Handles the world view's camera. It builds an orthonormal basis from a forward vector, turns
 * that basis by pointer drags within a pitch limit, and casts the pointer through the basis onto a
 * ground height. LookAt and Orbit write only the basis; the eye and the velocities are set
 * elsewhere. The shared eye distance changes only inside the game settings' range, which falls
 * back to 300 to 1600 when there is no world manager, and SetViewCameraHeight passes each accepted
 * distance on to the installed sink.
 */
#include "game/world/ViewCamera.h"

#include "game/model/GameSettings.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/WorldManager.h"

#include "engine/math/MathBase.h"

#include <cmath>

float ViewCameraDistance = 1500.0f;

namespace {

constexpr float kPi = 3.1415927f;
using engine::kDegreesToRadians;
// The sign is negative, so a drag of +4 pixels in x turns the view by -1 degree.
constexpr float kDragDegreesPerPixel = -0.25f;
// The pitch the orbit keeps, in radians.
constexpr float kPitchLowest = -0.79626334f;
constexpr float kPitchHighest = 1.3962634f;

CameraHeightSink s_cameraHeightSink = nullptr;

void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero or near-zero vector is left as it is instead of being divided into infinities or NaN.
    if (length < 2e-37f)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

// right = forward x (0, 0, 1), up = right x forward, all three normalised.
void CompleteBasis(float forward[3], float right[3], float up[3])
{
    // This is forward x (0, 0, 1) worked out. A forward vector pointing straight up or down gives
    // a zero right vector, which Normalise then leaves alone.
    right[0] = forward[1];
    right[1] = -forward[0];
    right[2] = 0.0f;
    up[0] = right[1] * forward[2] - right[2] * forward[1];
    up[1] = right[2] * forward[0] - right[0] * forward[2];
    up[2] = right[0] * forward[1] - right[1] * forward[0];
    Normalise(right);
    Normalise(forward);
    Normalise(up);
}

} // namespace

void ViewCamera::LookAt(const float target[3])
{
    for (int i = 0; i < 3; ++i)
        forward[i] = target[i] - eye[i];
    CompleteBasis(forward, right, up);
}

bool ViewCamera::ScreenToGround(int32_t width, int32_t height, int32_t x, int32_t y, float z, engine::Vec3& point,
                                engine::Vec3* direction) const
{
    const int32_t hw = width / 2;
    const int32_t hh = height / 2;
    if (hw == 0 || hh == 0)
        return false;
    // t is the tangent of half the vertical field of view. For 60 degrees t is about 0.577, so the
    // top window edge (y = 0) gives sy = t.
    const float t = std::tan(fieldOfView * 0.5f * kPi / 180.0f);
    const ToolkitState& toolkit = Toolkit();
    // The toolkit's viewport aspect is used when both of its sides are positive; otherwise the
    // window's own aspect is used.
    const float aspect = toolkit.viewportWidth > 0 && toolkit.viewportHeight > 0
        ? static_cast<float>(toolkit.viewportWidth) / static_cast<float>(toolkit.viewportHeight)
        : static_cast<float>(width) / static_cast<float>(height);
    const float sx = static_cast<float>(x - hw) * t * aspect / static_cast<float>(hw);
    // Screen y grows downward, so it is flipped to make sy positive above the centre.
    const float sy = static_cast<float>(hh - y) * t / static_cast<float>(hh);
    const engine::Vec3 ray(right[0] * sx + forward[0] + up[0] * sy, right[1] * sx + forward[1] + up[1] * sy,
                           right[2] * sx + forward[2] + up[2] * sy);
    // On the horizon the ray never meets the ground: no infinite point.
    if (ray.z == 0.0f)
        return false;
    const float k = (z - eye[2]) / ray.z;
    // A ray.z close to zero can make k overflow to infinity, which is rejected here.
    if (!std::isfinite(k))
        return false;
    point = engine::Vec3(eye[0] + ray.x * k, eye[1] + ray.y * k, z);
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    // The direction is written only once the point is known to be finite, so a false result leaves
    // both outputs untouched.
    if (direction)
        *direction = ray;
    return true;
}

void RotateAboutAxis(float v[3], const float axis[3], float degrees)
{
    const float angle = degrees * kDegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const float cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                            axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * c + cross[i] * s + axis[i] * dot * (1.0f - c);
}

void ViewCamera::Orbit(float dx, float dy)
{
    static constexpr float kVertical[3] = {0.0f, 0.0f, 1.0f};
    // The turn is done on copies, so a rejected pitch still keeps the yaw.
    ViewCamera yawed = *this;
    RotateAboutAxis(yawed.forward, kVertical, kDragDegreesPerPixel * dx);
    CompleteBasis(yawed.forward, yawed.right, yawed.up);

    ViewCamera pitched = yawed;
    RotateAboutAxis(pitched.forward, yawed.right, kDragDegreesPerPixel * dy);
    CompleteBasis(pitched.forward, pitched.right, pitched.up);
    const float* f = pitched.forward;
    float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(length > 0.0f))
        length = 1.0f;
    // The sine is clamped against rounding. Looking downward (negative z) gives a positive pitch,
    // so the limits allow up to 80 degrees down and about 45.6 degrees up.
    const float pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, f[2] / length)));
    const ViewCamera& kept = pitch >= kPitchLowest && pitch < kPitchHighest ? pitched : yawed;
    for (int i = 0; i < 3; ++i) {
        right[i] = kept.right[i];
        forward[i] = kept.forward[i];
        up[i] = kept.up[i];
    }
}

void SetViewCameraHeight(float distance)
{
    WorldManager* worlds = GetWorldManager();
    const float maximum = worlds ? worlds->GetGameSettings().cameraRangeMax : 1600.0f;
    // The negated test also rejects NaN. A distance at or above the maximum changes nothing and is
    // never passed to the sink.
    if (!(distance < maximum))
        return;
    ViewCameraDistance = distance;
    if (s_cameraHeightSink)
        s_cameraHeightSink(distance);
}

void SetCameraHeightSink(CameraHeightSink sink)
{
    s_cameraHeightSink = sink;
}

bool ZoomViewCamera(float step)
{
    WorldManager* worlds = GetWorldManager();
    const float minimum = worlds ? worlds->GetGameSettings().cameraRangeMin : 300.0f;
    const float maximum = worlds ? worlds->GetGameSettings().cameraRangeMax : 1600.0f;
    const float distance = ViewCameraDistance + step;
    // The bounds themselves are outside the range; nothing is clamped.
    if (!(distance > minimum && distance < maximum))
        return false;
    SetViewCameraHeight(distance);
    return true;
}
