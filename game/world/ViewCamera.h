#pragma once

#include "engine/math/Vec3.h"

#include <cstdint>

// The 3D camera of the world view: seventeen floats, compared and copied
// word by word by the world pass. The interface keeps it behind the
// player's robot; the world pass, the minimap and the labels read it.
struct ViewCamera {
    // 79.2 after every reset; carried for the world pass.
    float firstValue = 0.0f;
    // Vertical, in degrees.
    float fieldOfView = 0.0f;
    float eye[3] = {};
    float right[3] = {};
    // The viewing direction.
    float forward[3] = {};
    float up[3] = {};
    // Smoothing velocities; the third is the eye height's.
    float velocity[3] = {};

    // Forward towards the target, right = forward x (0, 0, 1), up = right x
    // forward; each normalised when its length is at least 2e-37.
    void LookAt(const float target[3]);

    // The point of height z under the pointer (x, y in pixels of a w x h
    // window) and, when asked, the unnormalised direction from the eye
    // through it. A ray parallel to the ground meets it nowhere: false, and
    // the point and direction are left as they were.
    bool ScreenToGround(int32_t width, int32_t height, int32_t x, int32_t y, float z, engine::Vec3& point,
                        engine::Vec3* direction = nullptr) const;

    // Turns the basis by a pointer drag of (dx, dy) pixels: the yaw always,
    // the pitch only while it stays between about -45.6 and 80 degrees.
    // The eye and the velocities are the caller's.
    void Orbit(float dx, float dy);
};

// The distance from the followed object to the eye along the viewing
// direction: 1500 at start, then the setting "CameraZ" when it lies inside
// the game settings' range.
extern float ViewCameraDistance;

// Takes the distance, and writes it to the setting "CameraZ", when it is
// below the game settings' "InterfaceCameraRangeMax". Callers test the
// minimum first.
void SetViewCameraHeight(float distance);
// Where SetViewCameraHeight writes the setting: the client's settings sit
// above the world in the folder ladder, so the client installs the sink
// when it is made. Without one only the distance changes.
using CameraHeightSink = void (*)(float distance);
void SetCameraHeightSink(CameraHeightSink sink);
// One zoom step of the wheel or PgUp/PgDn: the camera distance plus the
// step, taken only strictly inside the range (never clamped). Whether it
// was taken.
bool ZoomViewCamera(float step);

// Rotates v about the unit axis by the angle in degrees (Rodrigues).
void RotateAboutAxis(float v[3], const float axis[3], float degrees);
