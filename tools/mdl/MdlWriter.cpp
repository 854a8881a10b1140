/*
 * Turns a Model into the game's ".mdl" bytes by appending to one growable Bytes buffer in file
 * order: the four-byte magic, the variant count and every variant's value, the skeleton, then each
 * variant's bounds and its sub-meshes. Each count is taken from its array's size unless the
 * matching written* optional holds a value; the arrays themselves are still written in full. Write
 * copies bounds as they are stored, so ComputeBounds has to run first for them to match the
 * positions. WriteFile puts Write's result on disk.
 */
#include "tools/mdl/MdlWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace mdl {

namespace {

// Names take a fixed 128-byte field. Each bone adds a zero-filled 68-byte record after the keys. A
// weight record is 20 bytes (bone, weight, position) or 32 bytes with the three extra floats.
constexpr size_t kNameBytes = 128;
constexpr size_t kBoneRecordBytes = 68;
constexpr size_t kShortWeightBytes = 20;
constexpr size_t kLongWeightBytes = 32;

// Append-only byte buffer: every value is copied from memory as it is stored, with no conversion.
class Bytes {
public:
    void raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        _bytes.insert(_bytes.end(), p, p + size);
    }
    void zeros(size_t size) { _bytes.insert(_bytes.end(), size, 0); }
    // Little-endian, as the game reads it; this machine stores it so.
    void i32(int32_t value) { raw(&value, sizeof(value)); }
    void u16(uint16_t value) { raw(&value, sizeof(value)); }
    void f32(float value) { raw(&value, sizeof(value)); }
    void floats(const float* values, size_t count) { raw(values, count * sizeof(float)); }
    std::vector<uint8_t>& data() { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// Narrows a container's size to the 32-bit count field that the format stores.
int32_t count(size_t size)
{
    return static_cast<int32_t>(size);
}

// The three counts always come first. The key table, keys and bone records follow only when the
// written key count is positive, so a writtenKeyCount of 0 or less drops them even when keys
// exist.
void writeSkeleton(Bytes& out, const Skeleton& skeleton)
{
    out.i32(skeleton.frameCount);
    out.i32(skeleton.boneCount);
    // For example, 12 keys and no override write 12, while writtenKeyCount = -1 writes -1 and
    // skips the arrays.
    const int32_t keyCount = skeleton.writtenKeyCount.value_or(count(skeleton.keys.size()));
    out.i32(keyCount);
    if (keyCount > 0) {
        for (int32_t entry : skeleton.keyTable)
            out.i32(entry);
        for (const BoneKey& key : skeleton.keys) {
            out.floats(key.position, 3);
            out.floats(key.rotation, 4);
            out.floats(key.extra, 3);
        }
        // A zero record per bone, for example 3 bones give 204 zero bytes. A negative boneCount
        // gives none.
        out.zeros(static_cast<size_t>(std::max(skeleton.boneCount, 0)) * kBoneRecordBytes);
    }
    // Each block is its byte length followed by its bytes, present only when there are frames.
    if (skeleton.frameCount > 0) {
        for (const std::vector<uint8_t>* block : {&skeleton.firstBlock, &skeleton.secondBlock}) {
            out.i32(count(block->size()));
            out.raw(block->data(), block->size());
        }
    }
}

// Order: name, bounds, five counts, positions, a zeroed copy of the positions, texture sets,
// vertexCount×4 zero bytes, indices, the version 6 strip, weights.
void writeSubMesh(Bytes& out, const SubMesh& mesh, int version)
{
    char name[kNameBytes] = {};
    // Copying at most 127 characters keeps the field's last byte zero, so a longer name is cut and
    // still terminated.
    std::strncpy(name, mesh.name.c_str(), kNameBytes - 1);
    out.raw(name, kNameBytes);
    out.floats(mesh.boundsMin, 3);
    out.floats(mesh.boundsMax, 3);
    out.i32(mesh.writtenVertexCount.value_or(mesh.vertexCount));
    out.i32(mesh.writtenIndexCount.value_or(count(mesh.indices.size())));
    out.i32(mesh.writtenTexCoordSetCount.value_or(count(mesh.texCoordSets.size())));
    out.i32(mesh.writtenFrameCount.value_or(mesh.frameCount));
    out.i32(mesh.writtenWeightCount.value_or(count(mesh.weights.size())));
    out.floats(mesh.positions.data(), mesh.positions.size());
    // The second vertex block, which the game skips.
    out.zeros(mesh.positions.size() * sizeof(float));
    for (const std::vector<float>& set : mesh.texCoordSets)
        out.floats(set.data(), set.size());
    // The per-vertex block, skipped as well.
    out.zeros(static_cast<size_t>(std::max(mesh.vertexCount, 0)) * 4);
    for (int32_t index : mesh.indices)
        out.i32(index);
    // Only version 6 has a strip: its count, then 16-bit indices.
    if (version == 6) {
        out.i32(mesh.writtenStripCount.value_or(count(mesh.strip.size())));
        for (uint16_t index : mesh.strip)
            out.u16(index);
    }
    // A positive writtenWeightCount forces the block even with no weights. The block is the
    // influence counts, one byte each, then one record per weight.
    if (!mesh.weights.empty() || mesh.writtenWeightCount.value_or(0) > 0) {
        out.raw(mesh.influenceCounts.data(), mesh.influenceCounts.size());
        // The record is built at 32 bytes and cut to its first 20 for version 4, which drops the
        // extra floats.
        const size_t recordBytes = version == 4 ? kShortWeightBytes : kLongWeightBytes;
        for (const Weight& weight : mesh.weights) {
            uint8_t record[kLongWeightBytes] = {};
            std::memcpy(record, &weight.bone, 4);
            std::memcpy(record + 4, &weight.weight, 4);
            std::memcpy(record + 8, weight.position, 12);
            std::memcpy(record + 20, weight.extra, 12);
            out.raw(record, recordBytes);
        }
    }
}

void grow(float (&min)[3], float (&max)[3], const float* point)
{
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], point[i]);
        max[i] = std::max(max[i], point[i]);
    }
}

} // namespace

// Scans min(vertexCount, positions/3) points, the first frame, since frames are stored one after
// another. For example, 5 vertices with 6 floats scan 2 points. A sub-mesh with none keeps its
// bounds and adds nothing. A variant's box covers its sub-meshes' boxes, and it is left as it was
// when none added anything, because vMin then stays above vMax.
void ComputeBounds(Model& model)
{
    constexpr float kLarge = std::numeric_limits<float>::max();
    for (Variant& variant : model.variants) {
        float vMin[3] = {kLarge, kLarge, kLarge};
        float vMax[3] = {-kLarge, -kLarge, -kLarge};
        for (SubMesh& mesh : variant.subMeshes) {
            float min[3] = {kLarge, kLarge, kLarge};
            float max[3] = {-kLarge, -kLarge, -kLarge};
            const size_t vertices = std::min(static_cast<size_t>(std::max(mesh.vertexCount, 0)), mesh.positions.size() / 3);
            for (size_t v = 0; v < vertices; ++v)
                grow(min, max, &mesh.positions[v * 3]);
            if (vertices == 0)
                continue;
            std::copy(min, min + 3, mesh.boundsMin);
            std::copy(max, max + 3, mesh.boundsMax);
            grow(vMin, vMax, min);
            grow(vMin, vMax, max);
        }
        if (vMin[0] <= vMax[0]) {
            std::copy(vMin, vMin + 3, variant.boundsMin);
            std::copy(vMax, vMax + 3, variant.boundsMax);
        }
    }
}

std::vector<uint8_t> Write(const Model& model)
{
    Bytes out;
    // Version 5 gives "MDL5". A longer override is cut to four bytes and a shorter one is padded
    // with zeros.
    const std::string magic = model.writtenMagic.value_or("MDL" + std::to_string(model.version));
    char head[4] = {};
    std::memcpy(head, magic.data(), std::min<size_t>(magic.size(), 4));
    out.raw(head, 4);
    out.i32(model.writtenVariantCount.value_or(count(model.variants.size())));
    // Every variant value precedes the skeleton; bounds and sub-meshes come after it.
    for (const Variant& variant : model.variants)
        out.f32(variant.value);
    writeSkeleton(out, model.skeleton);
    for (const Variant& variant : model.variants) {
        out.floats(variant.boundsMin, 3);
        out.floats(variant.boundsMax, 3);
        out.i32(variant.writtenSubMeshCount.value_or(count(variant.subMeshes.size())));
        for (const SubMesh& mesh : variant.subMeshes)
            writeSubMesh(out, mesh, model.version);
    }
    return std::move(out.data());
}

// The whole file is built in memory first. The result is false when opening fails, fewer bytes are
// written, or closing fails.
bool WriteFile(const Model& model, const std::string& path)
{
    const std::vector<uint8_t> bytes = Write(model);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace mdl
