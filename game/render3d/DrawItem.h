#pragma once

#include "game/render3d/ToolkitMath.h"
#include "game/render3d/TransformList.h"

#include <GL/glew.h>

#include <cstdint>

// One bone influence on a vertex, as a model file stores it.
struct BoneWeight {
    int32_t bone = 0;
    float weight = 0.0f;
    // In the bone's space.
    float position[3] = {};
    float unused[3] = {};
};

// What one draw item draws: client arrays or GL buffers (a buffer of 0 means
// the client array is used) and the animation data of draw-time skinning.
struct DrawGeometry {
    static constexpr int32_t kSkinStatic = 1;
    static constexpr int32_t kSkinVertexAnimated = 2;
    static constexpr int32_t kSkinBones = 4;

    // Lowest byte: kSkin*; bits 8 to 31 from the instance flags.
    int32_t skinning = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t texCoordSetCount = 0;
    int64_t skinCacheKey = 0;
    int32_t animationKey = 0;
    uint8_t useSkinCache = 0;
    // 3 floats per vertex.
    const float* positions = nullptr;
    // 2 floats per vertex.
    const float* texCoords = nullptr;
    uint8_t colorOverride[4] = {};
    int32_t colorOverrideOn = 0;
    const uint16_t* triangleIndices = nullptr;
    const uint16_t* stripIndices = nullptr;
    int32_t stripCount = 0;
    GLuint positionBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint triangleBuffer = 0;
    GLuint stripBuffer = 0;
    int32_t frameA = 0;
    int32_t frameB = 0;
    float blend = 0.0f;
    const BoneWeight* weights = nullptr;
    const uint8_t* influenceCounts = nullptr;
};

// A queued draw: its geometry, what it is drawn with and where. The material
// value is a material index (1 to 3071) or else a plain texture handle.
struct DrawItem {
    DrawGeometry geometry;
    int32_t material = 0;
    // Texture handles, 0 for none.
    int32_t blendTexture = 0;
    int32_t detailTexture = 0;
    uint8_t detailUVSet = 0;
    uint8_t fog = 0;
    // material | (material sort value << 16); compared, never subtracted.
    int32_t sortKey = 0;
    // The instance's transforms; null draws once with the identity.
    const TransformList* transforms = nullptr;
};
