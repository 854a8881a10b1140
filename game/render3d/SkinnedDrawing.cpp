/*
 * Turns a model instance into draw items and, at draw time, gives each item its vertex positions.
 * DrawSkinnedModel poses the instance once, by bone layers, bone keys or vertex frames. It then
 * queues one DrawGeometry per sub-mesh, with the mode in the low byte of skinning and, for bone
 * skinning, the palette offset in frameA. SkinItemGeometry later either interpolates vertex frames
 * or skins by the current palette through the skinning cache, a buffer shared within the pass, or
 * the scratch array. All per-pass sharing lives in one PassPoses value, which is cleared whenever
 * the bone palette's serial changes.
 */
#include "game/render3d/SkinnedDrawing.h"

#include "game/render3d/DrawQueue.h"
#include "game/render3d/ModelAnimation.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/SkinCache.h"
#include "game/render3d/ToolkitState.h"

#include "engine/platform/GLCall.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kScratchVertices = 8192;
constexpr int32_t kModeMask = 0xFF;

// The positions of every item skinned or interpolated outside the cache; it
// grows for larger sub-meshes.
std::vector<float>& scratch(size_t vertices)
{
    // A single shared array: positions that point into it stay valid only until the next item asks
    // for it, and a resize moves them.
    static std::vector<float> s_scratch(kScratchVertices * 3);
    if (s_scratch.size() < vertices * 3)
        s_scratch.resize(vertices * 3);
    return s_scratch;
}

inline void transform(const float* m, const float* p, float* out)
{
    // Applies a column-major 4x4 matrix to a point: the upper 3x3 times the point, plus the
    // translation held in elements 12 to 14.
    out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

size_t mix(size_t seed, size_t value)
{
    // Folds one value into a running hash; the shift terms make the result depend on the order in
    // which values are folded in.
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The frames a skeleton is posed at; the blend factor is compared bit for bit.
struct PoseKey {
    const ModelSkeleton* skeleton = nullptr;
    int32_t frameA = 0;
    int32_t frameB = 0;
    uint32_t blendBits = 0;

    bool operator==(const PoseKey& other) const
    {
        return skeleton == other.skeleton && frameA == other.frameA && frameB == other.frameB
            && blendBits == other.blendBits;
    }
};

struct PoseKeyHash {
    size_t operator()(const PoseKey& key) const
    {
        // Frames are cast to uint32_t so negative frame numbers hash as their bit patterns.
        size_t h = std::hash<const void*>()(key.skeleton);
        h = mix(h, static_cast<uint32_t>(key.frameA));
        h = mix(h, static_cast<uint32_t>(key.frameB));
        return mix(h, key.blendBits);
    }
};

// A sub-mesh's weights skinned by the palette's matrices from base on.
struct SkinnedKey {
    const BoneWeight* weights = nullptr;
    int32_t vertexCount = 0;
    int32_t base = 0;

    bool operator==(const SkinnedKey& other) const
    {
        return weights == other.weights && vertexCount == other.vertexCount && base == other.base;
    }
};

struct SkinnedKeyHash {
    size_t operator()(const SkinnedKey& key) const
    {
        size_t h = std::hash<const void*>()(key.weights);
        h = mix(h, static_cast<uint32_t>(key.vertexCount));
        return mix(h, static_cast<uint32_t>(key.base));
    }
};

// What the pass has posed and skinned so far. A crowd shows a handful of
// frames: each is posed once and each sub-mesh skinned and uploaded once
// under it, the rest of the crowd draws from the same buffer. Everything is
// keyed by palette indices, so it holds for one pass of the palette only
// (its serial); the buffers are kept and filled anew in the next pass.
// Bone matrices posed by animation layers: the layers as they were given,
// kept in the pass's copy from offset on.
struct LayeredPose {
    const ModelSkeleton* skeleton = nullptr;
    size_t offset = 0;
    int32_t count = 0;
    int32_t base = 0;
};

struct PassPoses {
    uint32_t serial = 0;
    bool started = false;
    // Maps a pose key to the palette offset its matrices were written at.
    std::unordered_map<PoseKey, int32_t, PoseKeyHash> poses;
    // By a hash of the skeleton and the layers' bytes.
    std::unordered_multimap<size_t, LayeredPose> layered;
    std::vector<AnimationLayer> layerCopies;
    std::unordered_map<SkinnedKey, GLuint, SkinnedKeyHash> skinned;
    // A pool of GL buffers kept across passes; the first usedBuffers of them are taken in the
    // current pass.
    std::vector<GLuint> buffers;
    size_t usedBuffers = 0;
};

PassPoses& passPoses()
{
    static PassPoses s_poses;
    PassPoses& p = s_poses;
    const uint32_t serial = Toolkit().bonePalette.serial;
    // started covers the first call, when the stored serial 0 could match a fresh palette. The
    // buffer pool is not cleared, so later passes refill the same GL buffers.
    if (!p.started || p.serial != serial) {
        p.started = true;
        p.serial = serial;
        p.poses.clear();
        p.layered.clear();
        p.layerCopies.clear();
        p.skinned.clear();
        p.usedBuffers = 0;
    }
    return p;
}

// AnimateBones, once per skeleton and frames in a pass: a later instance
// showing the same frames takes the matrices the first one made.
int32_t animateShared(const ModelSkeleton& skeleton, ModelInstance& instance, BonePalette& palette)
{
    // The key is built before AnimateBones, which overwrites frameA with the palette offset that
    // the map then stores.
    PoseKey key{&skeleton, instance.frameA, instance.frameB, 0};
    // memcpy takes the float's bits, so 0.0f and -0.0f are different keys.
    std::memcpy(&key.blendBits, &instance.blend, sizeof(key.blendBits));
    PassPoses& p = passPoses();
    const auto found = p.poses.find(key);
    if (found != p.poses.end()) {
        // Points the instance at the matrices an earlier instance posed; no new matrices are
        // written.
        instance.frameA = found->second;
        return DrawGeometry::kSkinBones;
    }
    const int32_t mode = AnimateBones(skeleton, instance, palette);
    p.poses.emplace(key, instance.frameA);
    return mode;
}

// AnimateBoneLayers, once per skeleton and layers in a pass, as
// animateShared. The layers are compared bit for bit as they were given.
int32_t animateLayersShared(const ModelSkeleton& skeleton, ModelInstance& instance, int32_t layerCount,
                            AnimationLayer* layers, BonePalette& palette)
{
    // The layers must be a whole number of 32-bit words so they can be hashed word by word below.
    static_assert(sizeof(AnimationLayer) == 22 * 4, "layers are compared as plain bytes");
    const size_t bytes = static_cast<size_t>(layerCount) * sizeof(AnimationLayer);
    size_t h = std::hash<const void*>()(&skeleton);
    const auto* words = reinterpret_cast<const uint32_t*>(layers);
    for (size_t i = 0; i < bytes / sizeof(uint32_t); ++i)
        h = mix(h, words[i]);
    PassPoses& p = passPoses();
    const auto [first, last] = p.layered.equal_range(h);
    // Equal hashes are only candidates; skeleton, layer count and the stored bytes are checked
    // before the pose is shared.
    for (auto it = first; it != last; ++it) {
        const LayeredPose& pose = it->second;
        if (pose.skeleton == &skeleton && pose.count == layerCount
            && std::memcmp(p.layerCopies.data() + pose.offset, layers, bytes) == 0) {
            // A shared layered pose is one pose at the stored offset, so the second frame and the
            // blend are cleared.
            instance.frameA = pose.base;
            instance.frameB = 0;
            instance.blend = 0.0f;
            return DrawGeometry::kSkinBones;
        }
    }
    const size_t offset = p.layerCopies.size();
    // Copied before AnimateBoneLayers, which receives the layers without const. Later instances
    // are therefore compared against the input, not against anything the call leaves behind.
    p.layerCopies.insert(p.layerCopies.end(), layers, layers + layerCount);
    const int32_t mode = AnimateBoneLayers(skeleton, instance, layerCount, layers, palette);
    if (mode == DrawGeometry::kSkinBones)
        p.layered.emplace(h, LayeredPose{&skeleton, offset, layerCount, instance.frameA});
    else
        p.layerCopies.resize(offset);
    return mode;
}

// The buffer of the pass holding the weights skinned by the palette from
// base on: made and filled by the first item that asks, 0 when GL gives none.
GLuint skinnedPositions(const DrawGeometry& g, const Matrix4x4* palette, int32_t base, int32_t bones)
{
    PassPoses& p = passPoses();
    const SkinnedKey key{g.weights, g.vertexCount, base};
    const auto found = p.skinned.find(key);
    if (found != p.skinned.end())
        return found->second;
    // The pool grows only when every buffer is already taken in this pass. When genBuffers gives
    // 0, the caller falls back to the scratch array.
    if (p.usedBuffers == p.buffers.size()) {
        GLuint buffer = 0;
        engine::glcall::genBuffers(1, &buffer);
        if (!buffer)
            return 0;
        p.buffers.push_back(buffer);
    }
    const GLuint buffer = p.buffers[p.usedBuffers++];
    const size_t vertices = static_cast<size_t>(g.vertexCount);
    // Skinned into the scratch array, which only has to live until bufferData has copied it.
    std::vector<float>& out = scratch(vertices);
    SkinVertices(g.weights, g.influenceCounts, g.vertexCount, palette, bones, out.data());
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, buffer);
    // A new store every pass: draws of the last pass keep the one they read.
    engine::glcall::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices * 3 * sizeof(float)), out.data(),
                               GL_STREAM_DRAW);
    engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    p.skinned.emplace(key, buffer);
    return buffer;
}

void interpolateFrames(DrawGeometry& g)
{
    const size_t values = static_cast<size_t>(g.vertexCount) * 3;
    // Frames lie back to back, vertexCount*3 floats each: with 100 vertices, frameA 2 starts at
    // float 600.
    const float* a = g.positions + static_cast<size_t>(g.frameA) * values;
    const float* b = g.positions + static_cast<size_t>(g.frameB) * values;
    // Clearing the mesh's buffer makes the draw read the CPU positions set below.
    g.positionBuffer = 0;
    if (g.frameA == g.frameB) {
        // Equal frames need no blending and point straight at the stored frame.
        g.positions = b;
        return;
    }
    std::vector<float>& out = scratch(static_cast<size_t>(g.vertexCount));
    for (size_t i = 0; i < values; ++i)
        out[i] = (b[i] - a[i]) * g.blend + a[i];
    g.positions = out.data();
}

void skinBones(DrawGeometry& g)
{
    if (!g.weights || !g.influenceCounts)
        return;
    if (g.useSkinCache) {
        // Looked up first, because a hit needs neither the palette nor any skinning.
        if (const SkinCacheEntry* hit = SkinCacheFind(g.skinCacheKey, g.animationKey, g.vertexCount)) {
            g.positionBuffer = hit->buffer;
            return;
        }
    }
    const BonePalette& palette = Toolkit().bonePalette;
    // Without a pose of this pass (the palette base) there is nothing to skin by.
    if (g.frameA < 0 || g.frameA >= palette.count)
        return;
    // Takes the matrices from the instance's offset to the end of the palette; with a count of 120
    // and frameA 80, 40 bones remain.
    const Matrix4x4* base = palette.matrices.data() + g.frameA;
    const int32_t bones = palette.count - g.frameA;
    const size_t vertices = static_cast<size_t>(g.vertexCount);
    if (g.useSkinCache) {
        // The cache entry gets its own static buffer owned by the cache, filled once and reused
        // for as long as the entry lives.
        if (SkinCacheEntry* entry = SkinCacheInsert(g.skinCacheKey, g.animationKey, g.vertexCount)) {
            std::vector<float> skinned(vertices * 3);
            SkinVertices(g.weights, g.influenceCounts, g.vertexCount, base, bones, skinned.data());
            engine::glcall::genBuffers(1, &entry->buffer);
            engine::glcall::bindBuffer(GL_ARRAY_BUFFER, entry->buffer);
            engine::glcall::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skinned.size() * sizeof(float)),
                                       skinned.data(), GL_STATIC_DRAW);
            engine::glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
            g.positionBuffer = entry->buffer;
            return;
        }
    }
    // Next comes the pass-shared buffer; the last resort is CPU positions in the scratch array.
    if (const GLuint shared = skinnedPositions(g, base, g.frameA, bones)) {
        g.positionBuffer = shared;
        return;
    }
    std::vector<float>& out = scratch(vertices);
    SkinVertices(g.weights, g.influenceCounts, g.vertexCount, base, bones, out.data());
    g.positionBuffer = 0;
    g.positions = out.data();
}

} // namespace

int64_t SkinPartKey(int32_t handle, int32_t subMesh, int32_t variant)
{
    // Packs the three numbers into one key: handle 3, sub-mesh 1 and variant 2 give
    // ((3*64+1)*64+2)*256 = 3,162,624.
    return ((static_cast<int64_t>(handle) * 64 + subMesh) * 64 + variant) * 256;
}

void SkinVertices(const BoneWeight* weights, const uint8_t* influenceCounts, int32_t vertexCount,
                  const Matrix4x4* palette, int32_t paletteCount, float* out)
{
    // Weights are stored flat and consumed in order, influenceCounts[v] of them per vertex.
    const BoneWeight* w = weights;
    for (int32_t v = 0; v < vertexCount; ++v, out += 3) {
        const uint8_t n = influenceCounts[v];
        // A single influence uses the transformed position as is, without multiplying by its
        // weight.
        if (n == 1) {
            if (w->bone < paletteCount)
                transform(palette[w->bone].data(), w->position, out);
            else
                out[0] = out[1] = out[2] = 0.0f;
            ++w;
            continue;
        }
        // Several influences are summed by weight; a vertex with zero influences stays at the
        // origin and consumes no weights.
        out[0] = out[1] = out[2] = 0.0f;
        for (uint8_t i = 0; i < n; ++i, ++w) {
            if (w->bone >= paletteCount)
                continue;
            float p[3];
            transform(palette[w->bone].data(), w->position, p);
            out[0] += p[0] * w->weight;
            out[1] += p[1] * w->weight;
            out[2] += p[2] * w->weight;
        }
    }
}

void DrawSkinnedModel(ModelInstance& instance, int32_t layerCount, AnimationLayer* layers)
{
    Model* model = ModelFromHandle(instance.model);
    if (!model || !model->Ready() || model->variants.empty())
        return;
    // Clamped and written back so the instance keeps a valid variant.
    instance.variant = static_cast<int8_t>(std::clamp<int32_t>(instance.variant, 0, model->VariantCount() - 1));
    const int32_t variant = instance.variant;
    const std::vector<SubMesh>& meshes = model->variants[static_cast<size_t>(variant)].subMeshes;

    bool cached = instance.useSkinCache != 0;
    // Stops at the first sub-mesh that misses. Only when every sub-mesh hits is animation skipped,
    // and the mode then stays kSkinBones so the items find their cache entries.
    for (size_t i = 0; cached && i < meshes.size(); ++i) {
        cached = SkinCacheFind(SkinPartKey(instance.model, static_cast<int32_t>(i), variant), instance.animationKey,
                               meshes[i].vertexCount)
            != nullptr;
    }
    int32_t mode = DrawGeometry::kSkinBones;
    const ModelSkeleton& skeleton = *model->skeletonRef;
    BonePalette& palette = Toolkit().bonePalette;
    // Layers take precedence over bone keys. A skeleton without keys falls back to the vertex
    // frames of the first sub-mesh, and with no sub-meshes nothing is animated.
    if (!cached) {
        if (layerCount > 0 && layers)
            mode = animateLayersShared(skeleton, instance, layerCount, layers, palette);
        else if (skeleton.HasKeys())
            mode = animateShared(skeleton, instance, palette);
        else if (!meshes.empty())
            mode = AnimateVertices(meshes.front(), instance);
        else
            mode = DrawGeometry::kSkinStatic;
    }

    for (size_t i = 0; i < meshes.size(); ++i) {
        const SubMesh& mesh = meshes[i];
        DrawGeometry g;
        // The mode occupies the low byte, and the instance's flags above it are carried over:
        // flags 0x305 keep 0x300.
        g.skinning = mode | (instance.flags & ~kModeMask);
        g.vertexCount = mesh.vertexCount;
        g.indexCount = mesh.indexCount;
        g.texCoordSetCount = mesh.texCoordSetCount;
        g.skinCacheKey = SkinPartKey(instance.model, static_cast<int32_t>(i), variant);
        g.animationKey = instance.animationKey;
        g.useSkinCache = instance.useSkinCache;
        g.positions = mesh.positions.empty() ? nullptr : mesh.positions.data();
        g.texCoords = mesh.texCoords.empty() ? nullptr : mesh.texCoords.data();
        g.triangleIndices = mesh.triangleIndices.empty() ? nullptr : mesh.triangleIndices.data();
        g.stripIndices = mesh.stripIndices.empty() ? nullptr : mesh.stripIndices.data();
        g.stripCount = mesh.stripCount;
        g.positionBuffer = mesh.positionBuffer;
        g.texCoordBuffer = mesh.texCoordBuffer;
        g.triangleBuffer = mesh.triangleBuffer;
        g.stripBuffer = mesh.stripBuffer;
        g.frameA = instance.frameA;
        g.frameB = instance.frameB;
        g.blend = instance.blend;
        // The frames were checked against the first sub-mesh; another may have fewer.
        if (mode == DrawGeometry::kSkinVertexAnimated) {
            if (g.frameA >= mesh.frameCount)
                g.frameA = 0;
            if (g.frameB >= mesh.frameCount)
                g.frameB = 0;
        }
        g.weights = mesh.weights.empty() ? nullptr : mesh.weights.data();
        g.influenceCounts = mesh.influenceCounts.empty() ? nullptr : mesh.influenceCounts.data();
        DrawQueueAddItem(g, instance.material, &instance);
    }
}

void SkinnedPositionsFreeAll()
{
    // Gets the pass state through passPoses, which may reset it first; afterwards skinnedPositions
    // generates fresh buffers.
    PassPoses& p = passPoses();
    if (!p.buffers.empty())
        engine::glcall::deleteBuffers(static_cast<GLsizei>(p.buffers.size()), p.buffers.data());
    p.buffers.clear();
    p.usedBuffers = 0;
    p.skinned.clear();
    p.poses.clear();
}

void SkinItemGeometry(DrawGeometry& geometry)
{
    // Dispatches on the low byte only, ignoring the carried flags. Static and other modes are left
    // untouched, as are vertex-animated items without positions.
    switch (geometry.skinning & kModeMask) {
    case DrawGeometry::kSkinVertexAnimated:
        if (geometry.positions)
            interpolateFrames(geometry);
        break;
    case DrawGeometry::kSkinBones:
        skinBones(geometry);
        break;
    default:
        break;
    }
}
