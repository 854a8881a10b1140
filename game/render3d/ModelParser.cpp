/*
 * Reads a model file into a Model in this order: the per-variant values, the skeleton, then each
 * variant with its sub-meshes, each made of positions, texture coordinates, indices, strips and
 * weights. Reader holds the buffer and the format version. Each step returns Step: Go continues,
 * Stop ends the reading and keeps the parts already pushed whole, and Fail makes ParseModel clear
 * the model and return false. Counts are multiplied in 64 bits and checked with fits before any
 * array is sized. Version 6 may carry stored strips while the other versions build strips from the
 * triangles, and version 4 has shorter weight records.
 */
#include "game/render3d/ModelParser.h"

#include "game/render3d/FileBuffer.h"
#include "game/render3d/Model.h"
#include "game/render3d/TriangleStrip.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The weight and key arrays are filled by a raw byte copy, so their in-memory sizes must match the
// records in the file.
static_assert(sizeof(BoneWeight) == 32, "weights are read as stored");
static_assert(sizeof(BoneKey) == 40, "keys are read as stored");

constexpr uint32_t kNameBytes = 128;
constexpr uint32_t kBoneRecordBytes = 68;
constexpr uint32_t kShortWeightBytes = 20;
constexpr int32_t kMaxVertices = 65535;
// The fixed fields in front of a variant's and of a sub-mesh's arrays.
constexpr uint64_t kVariantHeaderBytes = 6 * 4 + 4;
// The name, six 4-byte values and five 4-byte counts come to 172 bytes. Times the sub-mesh count,
// this gives a lower bound of what the sub-meshes need.
constexpr uint64_t kSubMeshHeaderBytes = kNameBytes + 6 * 4 + 5 * 4;

// Whether every index lies in 0 .. count - 1: one pass of unsigned
// compares gathered without branches, as indices come by the hundred thousand.
template <typename T>
bool within(const T* indices, size_t n, int32_t count)
{
    // After the cast to unsigned, the single compare rejects indices that are too large as well as
    // negative ones of signed types.
    const uint32_t limit = static_cast<uint32_t>(count);
    uint32_t outside = 0;
    for (size_t i = 0; i < n; ++i)
        outside |= static_cast<uint32_t>(static_cast<uint32_t>(indices[i]) >= limit);
    return outside == 0;
}

// How the reading of one part went: go on, stop here keeping what is whole,
// or fail the model.
enum class Step { Go, Stop, Fail };

class Reader {
public:
    Reader(FileBuffer& file, int version)
        : _file(file)
        , _version(version)
    {
    }

    Step Read(Model& model);

private:
    // The size is taken as 64-bit, so a product of two counts cannot wrap before it is compared.
    bool fits(uint64_t bytes) const { return bytes <= _file.GetRemaining(); }

    void skip(uint64_t bytes)
    {
        _file.Skip(static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max())));
    }

    // An int32 length and that many bytes.
    void skipBlock()
    {
        int32_t length = 0;
        _file.Read(length);
        skip(static_cast<uint32_t>(length));
    }

    template <typename T>
    void readArray(std::vector<T>& out, uint64_t count)
    {
        // No bounds check is made here; each caller calls fits first.
        out.resize(static_cast<size_t>(count));
        if (count > 0)
            _file.ReadBytes(out.data(), static_cast<uint32_t>(count * sizeof(T)));
    }

    // int32 indices (known to fit) stored as uint16; false for one outside
    // the vertices.
    bool readIndices(std::vector<uint16_t>& out, uint64_t count, int32_t vertices)
    {
        // Reads straight from the buffer at the cursor. memcpy is used because the 4-byte values
        // need not be aligned, and the cursor is moved past them afterwards.
        const uint8_t* at = _file.GetData() + _file.GetCursor();
        out.resize(static_cast<size_t>(count));
        uint32_t outside = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            uint32_t index;
            std::memcpy(&index, at + i * 4, 4);
            outside |= static_cast<uint32_t>(index >= static_cast<uint32_t>(vertices));
            // The cut to 16 bits keeps every index that passed the check, because sub-meshes hold
            // at most 65,535 vertices.
            out[i] = static_cast<uint16_t>(index);
        }
        _file.SetCursor(_file.GetCursor() + static_cast<uint32_t>(count * 4));
        return outside == 0;
    }

    Step readSkeleton(ModelSkeleton& skeleton);
    Step readVariant(ModelVariant& variant, const ModelSkeleton& skeleton);
    Step readSubMesh(SubMesh& mesh, const ModelSkeleton& skeleton);
    Step readWeights(SubMesh& mesh, const ModelSkeleton& skeleton);

    FileBuffer& _file;
    int _version;
};

Step Reader::Read(Model& model)
{
    int32_t variantCount = 0;
    _file.Read(variantCount);
    // A negative variant count reads as none.
    variantCount = std::max(variantCount, 0);
    if (!fits(static_cast<uint64_t>(variantCount) * 4))
        return Step::Stop;
    std::vector<float> values;
    readArray(values, static_cast<uint64_t>(variantCount));

    // Both Stop and Fail in the skeleton end the reading before any variant is read.
    const Step skeleton = readSkeleton(model.skeleton);
    if (skeleton != Step::Go)
        return skeleton;

    for (int32_t v = 0; v < variantCount; ++v) {
        ModelVariant variant;
        variant.value = values[static_cast<size_t>(v)];
        const Step step = readVariant(variant, model.skeleton);
        if (step == Step::Fail)
            return step;
        // A variant cut short keeps the sub-meshes read whole.
        if (step == Step::Go || !variant.subMeshes.empty())
            model.variants.push_back(std::move(variant));
        if (step == Step::Stop)
            return step;
    }
    return Step::Go;
}

Step Reader::readSkeleton(ModelSkeleton& skeleton)
{
    int32_t keyCount = 0;
    _file.Read(skeleton.frameCount);
    _file.Read(skeleton.boneCount);
    _file.Read(keyCount);
    // Without keys, frameCount and boneCount are kept as read and no tables are loaded.
    if (keyCount > 0) {
        if (skeleton.frameCount < 0 || skeleton.boneCount < 0)
            return Step::Fail;
        // Frames × bones gives one 4-byte key index per entry. For example, 30 frames of 20 bones
        // give 600 entries, or 2,400 bytes.
        const uint64_t entries = static_cast<uint64_t>(skeleton.frameCount) * static_cast<uint64_t>(skeleton.boneCount);
        if (!fits(entries * 4)) {
            // A cut-off skeleton is reset so that no partial table survives.
            skeleton = ModelSkeleton{};
            return Step::Stop;
        }
        readArray(skeleton.keyTable, entries);
        // Every entry must name a key, so Key() lookups stay inside the keys.
        for (int32_t entry : skeleton.keyTable) {
            if (entry < 0 || entry >= keyCount)
                return Step::Fail;
        }
        if (!fits(static_cast<uint64_t>(keyCount) * sizeof(BoneKey))) {
            skeleton = ModelSkeleton{};
            return Step::Stop;
        }
        readArray(skeleton.keys, static_cast<uint64_t>(keyCount));
        // Each bone record is 68 bytes and none of it is kept.
        skip(static_cast<uint64_t>(skeleton.boneCount) * kBoneRecordBytes);
        // Keys without a frame or a bone pose nothing.
        if (entries == 0) {
            skeleton.keyTable.clear();
            skeleton.keys.clear();
        }
    }
    // Two length-prefixed blocks follow whenever there are frames, with or without keys.
    if (skeleton.frameCount > 0) {
        skipBlock();
        skipBlock();
    }
    return Step::Go;
}

Step Reader::readVariant(ModelVariant& variant, const ModelSkeleton& skeleton)
{
    if (!fits(kVariantHeaderBytes))
        return Step::Stop;
    int32_t subMeshCount = 0;
    _file.Read(variant.boundsMin);
    _file.Read(variant.boundsMax);
    _file.Read(subMeshCount);
    if (subMeshCount < 0)
        subMeshCount = 0;
    // Checked before reserve, so the reserved size is bounded by what the file can still hold.
    if (!fits(static_cast<uint64_t>(subMeshCount) * kSubMeshHeaderBytes))
        return Step::Stop;
    variant.subMeshes.reserve(static_cast<size_t>(subMeshCount));
    for (int32_t s = 0; s < subMeshCount; ++s) {
        SubMesh mesh;
        const Step step = readSubMesh(mesh, skeleton);
        // A sub-mesh cut short is not pushed; Read then keeps the variant only if it already has
        // sub-meshes.
        if (step != Step::Go)
            return step;
        variant.subMeshes.push_back(std::move(mesh));
    }
    return Step::Go;
}

Step Reader::readSubMesh(SubMesh& mesh, const ModelSkeleton& skeleton)
{
    skip(kNameBytes);
    _file.Read(mesh.boundsMin);
    _file.Read(mesh.boundsMax);
    _file.Read(mesh.vertexCount);
    _file.Read(mesh.indexCount);
    _file.Read(mesh.texCoordSetCount);
    _file.Read(mesh.frameCount);
    _file.Read(mesh.weightCount);
    const int32_t v = mesh.vertexCount;
    // Vertex counts above 65,535 fail because the indices are kept as 16-bit values.
    if (v < 0 || mesh.indexCount < 0 || mesh.texCoordSetCount < 0 || mesh.frameCount < 0 || mesh.weightCount < 0
        || v > kMaxVertices)
        return Step::Fail;

    const uint64_t vertices = static_cast<uint64_t>(v);
    // Vertices × frames × 3 floats. For example, 100 vertices over 10 frames give 3,000 floats, or
    // 12,000 bytes.
    const uint64_t positions = vertices * static_cast<uint64_t>(mesh.frameCount) * 3;
    if (!fits(positions * 4))
        return Step::Stop;
    readArray(mesh.positions, positions);
    // An equally long array follows the positions and is skipped.
    skip(positions * 4);

    const uint64_t sets = static_cast<uint64_t>(mesh.texCoordSetCount);
    // Each set is 2 floats (8 bytes) per vertex. Only the first set is kept, and the remaining
    // sets are skipped.
    if (!fits(sets * vertices * 8))
        return Step::Stop;
    if (sets == 0) {
        // Every mesh is drawn with one set: zeros when the file has none.
        mesh.texCoordSetCount = 1;
        mesh.texCoords.assign(static_cast<size_t>(vertices * 2), 0.0f);
    } else {
        readArray(mesh.texCoords, vertices * 2);
        skip((sets - 1) * vertices * 8);
    }
    // Another 4 bytes per vertex are skipped.
    skip(vertices * 4);

    const uint64_t indices = static_cast<uint64_t>(mesh.indexCount);
    if (!fits(indices * 4))
        return Step::Stop;
    // The fits check above covers the reads made by readIndices.
    if (!readIndices(mesh.triangleIndices, indices, v))
        return Step::Fail;

    // Stored strips of 16-bit indices replace the triangle list. Without them, the triangles stay.
    if (_version == 6) {
        int32_t stripCount = 0;
        _file.Read(stripCount);
        if (stripCount > 0) {
            if (!fits(static_cast<uint64_t>(stripCount) * 2))
                return Step::Stop;
            readArray(mesh.stripIndices, static_cast<uint64_t>(stripCount));
            if (!within(mesh.stripIndices.data(), mesh.stripIndices.size(), v))
                return Step::Fail;
            mesh.stripCount = stripCount;
            mesh.triangleIndices.clear();
            mesh.indexCount = 0;
        }
    } else {
        // When no strip is built, the triangle list is kept as read.
        std::vector<uint16_t> strip = BuildTriangleStrip(mesh.triangleIndices.data(), mesh.triangleIndices.size());
        if (!strip.empty()) {
            mesh.stripCount = static_cast<int32_t>(strip.size());
            mesh.stripIndices = std::move(strip);
            mesh.triangleIndices.clear();
            mesh.indexCount = 0;
        }
    }
    return mesh.weightCount > 0 ? readWeights(mesh, skeleton) : Step::Go;
}

Step Reader::readWeights(SubMesh& mesh, const ModelSkeleton& skeleton)
{
    const uint64_t vertices = static_cast<uint64_t>(mesh.vertexCount);
    // There is one influence-count byte per vertex.
    if (!fits(vertices))
        return Step::Stop;
    readArray(mesh.influenceCounts, vertices);
    uint64_t influences = 0;
    for (uint8_t count : mesh.influenceCounts)
        influences += count;
    // The counts may not need more weights than are stored. For example, counts 2, 3 and 1 need a
    // weightCount of at least 6.
    if (influences > static_cast<uint64_t>(mesh.weightCount))
        return Step::Fail;

    // Version 4 records are 20 bytes long; the other versions match BoneWeight's 32 bytes.
    const uint32_t recordBytes = _version == 4 ? kShortWeightBytes : static_cast<uint32_t>(sizeof(BoneWeight));
    const uint64_t weights = static_cast<uint64_t>(mesh.weightCount);
    if (!fits(weights * recordBytes))
        return Step::Stop;
    if (recordBytes == sizeof(BoneWeight)) {
        readArray(mesh.weights, weights);
    } else {
        // The short records fill the front of a weight; the rest stays 0.
        mesh.weights.assign(static_cast<size_t>(weights), BoneWeight{});
        for (BoneWeight& weight : mesh.weights)
            _file.ReadBytes(&weight, recordBytes);
    }
    for (const BoneWeight& weight : mesh.weights) {
        // Every weight's bone must exist in the skeleton, including the zero-filled bones of short
        // records.
        if (weight.bone < 0 || weight.bone >= skeleton.boneCount)
            return Step::Fail;
    }
    return Step::Go;
}

} // namespace

bool ParseModel(FileBuffer& file, Model& model)
{
    char magic[4] = {};
    if (!file.ReadBytes(magic, sizeof(magic)))
        return false;
    int version = 0;
    if (std::memcmp(magic, "MDL4", 4) == 0)
        version = 4;
    else if (std::memcmp(magic, "MDL5", 4) == 0)
        version = 5;
    else if (std::memcmp(magic, "MDL6", 4) == 0)
        version = 6;
    else
        return false;
    Reader reader(file, version);
    // Only Fail clears the model. Stop still returns true with the parts read whole.
    if (reader.Read(model) == Step::Fail) {
        model.variants.clear();
        model.skeleton = ModelSkeleton{};
        return false;
    }
    return true;
}
