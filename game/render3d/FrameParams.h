#pragma once

#include <cstdint>

// What the caller of a 3D pass tells the toolkit about the view: filled by
// the caller, copied by every Render3DFrame.
struct FrameParams {
    // Degrees.
    float fovHorizontal = 0.0f;
    float fovVertical = 0.0f;
    // Column-major.
    float view[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // Drives material waves, texture animation and texture modifiers.
    int32_t timeMs = 0;
    // The second byte is fog on.
    int32_t flags = 0;
    // The shaders receive their squares.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogColor[3] = {};
    // Where fog distances are measured from, in the space of the model-view.
    float eye[3] = {};
    // Camera data the world keeps for itself; the toolkit only carries it.
    float camera[6] = {};

    static constexpr int32_t kFogOnFlag = 0xFF00;

    bool FogOn() const { return (flags & kFogOnFlag) != 0; }
    void SetFogOn(bool on) { flags = on ? (flags | 0x100) : (flags & ~kFogOnFlag); }
};
