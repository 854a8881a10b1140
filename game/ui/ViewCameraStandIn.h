#pragma once

// The in-game interface's 3D camera as the client sets its start pose. The
// view camera replaces this file.
struct ViewCamera {
    float firstValue = 0.0f;
    // Vertical, in degrees.
    float fieldOfView = 0.0f;
    float eye[3] = {};
    float right[3] = {};
    float forward[3] = {};
    float up[3] = {};
    float velocity[3] = {};

    // Forward towards the target, right = forward x (0, 0, 1), up = right x
    // forward; each normalised when its length is at least 2e-37.
    void LookAt(const float target[3]);
};

// The distance from the followed object to the eye: 1500 at start, then
// the setting "CameraZ" when it lies inside the game settings' range.
extern float ViewCameraDistance;
