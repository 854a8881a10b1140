#pragma once

#include "game/render3d/ToolkitMath.h"
#include "game/render3d/TransformList.h"

#include <cstdint>

// One drawn object in a 3D pass, owned by its caller. The instance is drawn
// once per transform; without transforms it is not drawn at all.
struct ModelInstance {
    static constexpr int32_t kKindModel = 1;
    static constexpr int32_t kKindParticleEmitter = 2;

    int32_t enabled = 0;
    int32_t kind = 0;
    // Bits 8 to 31 travel into the geometry of every item of the instance.
    int32_t flags = 0;
    // A model handle, or the emitter id for kind 2.
    int32_t model = 0;
    TransformList transforms;
    int32_t material = 0;
    int8_t variant = 0;
    // Callers multiply these into the matrix columns.
    float scale[3] = {1.0f, 1.0f, 1.0f};
    uint8_t fog = 0;
    // Texture handles, 0 for none.
    int32_t blendTexture = 0;
    int32_t detailTexture = 0;
    uint8_t detailUVSet = 1;
    int32_t frameA = 0;
    int32_t frameB = 0;
    float blend = 0.0f;
    int32_t animationKey = 0;
    uint8_t useSkinCache = 0;

    // Back to the state above; the transform list is emptied but keeps its memory.
    void Reset();
};

// An extra animation record passed with an instance: type 1 blends in
// another animation (weight, frames, blend), type 2 overrides one bone's
// matrix (bone, matrix).
struct AnimationLayer {
    int32_t type = 0;
    float weight = 0.0f;
    int32_t frameA = 0;
    int32_t frameB = 0;
    float blend = 0.0f;
    int32_t bone = 0;
    float matrix[16] = {};
};
