#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes models in the game's ".mdl" layout ("MDL4", "MDL5", "MDL6"), for
// the model tool and for the fixtures of tests and benchmarks. Every count
// is written from its array unless a written* value stands in for it, which
// is how damaged files are made.
namespace mdl {

struct BoneKey {
    float position[3] = {};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float extra[3] = {};
};

struct Skeleton {
    int32_t frameCount = 0;
    int32_t boneCount = 0;
    // frameCount x boneCount indices into keys, a row per frame.
    std::vector<int32_t> keyTable;
    std::vector<BoneKey> keys;
    // The two blocks that follow when there are frames; the game skips them.
    std::vector<uint8_t> firstBlock;
    std::vector<uint8_t> secondBlock;
    std::optional<int32_t> writtenKeyCount;
};

// One influence on a vertex; the position is in the bone's space.
struct Weight {
    int32_t bone = 0;
    float weight = 1.0f;
    float position[3] = {};
    float extra[3] = {};
};

struct SubMesh {
    std::string name;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    int32_t vertexCount = 0;
    int32_t frameCount = 1;
    // vertexCount x frameCount x 3, frame after frame.
    std::vector<float> positions;
    // Each set vertexCount x 2.
    std::vector<std::vector<float>> texCoordSets;
    std::vector<int32_t> indices;
    // Written by version 6 only.
    std::vector<uint16_t> strip;
    // Per vertex, then the weights vertex by vertex.
    std::vector<uint8_t> influenceCounts;
    std::vector<Weight> weights;

    std::optional<int32_t> writtenVertexCount;
    std::optional<int32_t> writtenIndexCount;
    std::optional<int32_t> writtenTexCoordSetCount;
    std::optional<int32_t> writtenFrameCount;
    std::optional<int32_t> writtenWeightCount;
    std::optional<int32_t> writtenStripCount;
};

struct Variant {
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    float value = 0.0f;
    std::vector<SubMesh> subMeshes;
    std::optional<int32_t> writtenSubMeshCount;
};

struct Model {
    // 4, 5 or 6: the magic and the layout of strips and weights follow it.
    int version = 6;
    // Four bytes written in place of the version's magic.
    std::optional<std::string> writtenMagic;
    Skeleton skeleton;
    std::vector<Variant> variants;
    std::optional<int32_t> writtenVariantCount;
};

// The bounds of every sub-mesh (from its first frame) and of every variant.
void ComputeBounds(Model& model);

std::vector<uint8_t> Write(const Model& model);
// False when the file cannot be written.
bool WriteFile(const Model& model, const std::string& path);

} // namespace mdl
