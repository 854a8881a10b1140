#pragma once

#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/renderer/Types.h"

namespace engine {

// Clears by drawing a window-filling quad at a fixed depth with the depth
// test passing always: the depth buffer takes that depth, the stencil is
// kept and so is the colour unless clearColor is set. The depth state is
// restored afterwards.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    // Autoreleased.
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override;
    void drawBackground(Camera* camera) override;
    // Takes the shared state of the clear program once GL is up (a brush
    // made before the window gets it at its first draw) and builds the quad.
    bool init() override;

    float getDepth() const { return _depth; }

protected:
    CameraBackgroundDepthBrush() = default;

    // The program lives in GL: it is fetched only when a view is attached
    // or when drawing, never in a process without GL.
    bool acquireProgramState();

    float _depth = 0.0f;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad{};
};

} // namespace engine
