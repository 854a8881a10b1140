#pragma once

#include "game/render3d/DrawItem.h"

#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A model of a ".mdl" file: variants (levels of detail) of sub-meshes, and a
// skeleton whose keys pose the bones frame by frame.

// One mesh of a variant. Positions hold every vertex frame, frame after
// frame; the client copies of the indices go once they are in GL buffers.
struct SubMesh {
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t texCoordSetCount = 0;
    int32_t frameCount = 0;
    int32_t weightCount = 0;
    // vertexCount x frameCount x 3.
    std::vector<float> positions;
    // vertexCount x 2, of the first set.
    std::vector<float> texCoords;
    std::vector<uint16_t> triangleIndices;
    std::vector<uint16_t> stripIndices;
    int32_t stripCount = 0;
    // Per vertex, the number of its weights; the weights follow vertex by vertex.
    std::vector<uint8_t> influenceCounts;
    std::vector<BoneWeight> weights;
    GLuint positionBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint triangleBuffer = 0;
    GLuint stripBuffer = 0;
};

struct ModelVariant {
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    // Read with the variant; the toolkit has no use for it.
    float value = 0.0f;
    std::vector<SubMesh> subMeshes;
};

// A bone's pose in one frame.
struct BoneKey {
    float position[3] = {};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float unused[3] = {};
};

struct ModelSkeleton {
    int32_t frameCount = 0;
    int32_t boneCount = 0;
    // frameCount x boneCount indices into keys, a row per frame.
    std::vector<int32_t> keyTable;
    std::vector<BoneKey> keys;

    bool HasKeys() const { return !keys.empty(); }
    // The key of the bone in the frame; both must be in range.
    const BoneKey& Key(int32_t frame, int32_t bone) const
    {
        return keys[static_cast<size_t>(keyTable[static_cast<size_t>(frame) * static_cast<size_t>(boneCount)
                                                 + static_cast<size_t>(bone)])];
    }
};

struct Model {
    enum State : int32_t {
        kCleared = 0,
        kLoading = 1,
        // The worker is done; the main thread uploads next.
        kParsed = 2,
        // Uploaded: the only state in which the model is drawn.
        kReady = 3,
        kFailed = 4,
    };

    // The one field the parse worker and the main thread share.
    std::atomic<int32_t> state{kCleared};
    std::vector<ModelVariant> variants;
    ModelSkeleton skeleton;
    // The skeleton the model animates with, its own unless another model's.
    const ModelSkeleton* skeletonRef = &skeleton;

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The variants of a ready model; 0 while a worker may still be filling them.
    int32_t VariantCount() const { return Ready() ? static_cast<int32_t>(variants.size()) : 0; }
    bool Ready() const { return state.load(std::memory_order_acquire) == kReady; }
};
