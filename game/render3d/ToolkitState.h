#pragma once

#include "game/render3d/DrawItem.h"
#include "game/render3d/FrameParams.h"
#include "game/render3d/ToolkitMath.h"

#include <cstdint>
#include <vector>

namespace engine {
class GLProgram;
}

// The bone matrices of a pass, appended by the skeletal models drawn in it.
struct BonePalette {
    std::vector<Matrix4x4> matrices;
    int32_t count = 0;
    // One more with every Reset: what was derived from the matrices of an
    // earlier pass (shared poses, skinned positions) is known by it.
    uint32_t serial = 0;

    // Empty for the next pass; the memory stays.
    void Reset()
    {
        count = 0;
        ++serial;
    }

    // Room for n more matrices, the array growing by n when they do not fit;
    // the index of the first of them.
    int32_t Grow(int32_t n)
    {
        const int32_t base = count;
        if (static_cast<size_t>(count) + static_cast<size_t>(n) > matrices.size())
            matrices.resize(matrices.size() + static_cast<size_t>(n));
        count += n;
        return base;
    }
};

// The 3D toolkit's process-wide state: one toolkit per process, main thread
// only. RendererInit puts it back to these values.
struct ToolkitState {
    // Set at the end of RendererInit; look-ups of models, materials and
    // textures give nothing while it is clear.
    bool ready = false;
    // The window's frame size in pixels at RendererInit; their ratio is the
    // aspect ratio of every 3D view.
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    // Set by the caller before Render3DBegin, which rounds them up.
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    // The last Render3DFrame's copy.
    FrameParams frame;
    // The clear colour of every 3D view; the world sets it every frame.
    float fogColor[3] = {0.37999f, 0.37999f, 0.37999f};
    // The item being drawn: its geometry, the copy the GL calls use (draw-time
    // skinning changes it), its stage colour, texture matrix and transforms.
    DrawGeometry geometry;
    DrawGeometry drawGeometry;
    float stageColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4 textureMatrix = kIdentityMatrix;
    const TransformList* transforms = nullptr;
    // Texture units taken by the current draw.
    int32_t textureUnit = 0;
    // A material's own program, when it has one; null draws with the common programs.
    engine::GLProgram* program = nullptr;
    // Bone matrices of the pass; the count restarts with every Render3DFrame.
    BonePalette bonePalette;
    // Projections Render3DBegin pushed and Render3DEnd has not popped yet.
    int32_t projectionPushes = 0;
};

ToolkitState& Toolkit();
