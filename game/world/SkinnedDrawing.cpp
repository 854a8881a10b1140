/*
 * Queues each sub-mesh of a model instance as a draw item, then turns each item's positions into
 * the ones drawn. DrawSkinnedModel picks a mode (bone layers, bone keys, vertex frames or static)
 * unless every sub-mesh already has a skin-cache entry. SkinItemGeometry later blends vertex
 * frames or skins by the bone palette. With caching on, skinned results go into GL buffers keyed
 * by SkinPartKey and the animation key. Other results share one static scratch buffer, so
 * positions pointing into it hold only until the next item is processed.
 */
#include "game/world/SkinnedDrawing.h"

#include "game/world/DrawQueue.h"
#include "game/world/ModelAnimation.h"
#include "game/world/ModelRegistry.h"
#include "game/world/SkinCache.h"
#include "game/world/ToolkitState.h"

#include "engine/platform/GLCall.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kScratchVertices = 8192;
// The low byte of DrawGeometry::skinning holds the mode; the bits above it carry the instance's
// flags.
constexpr int32_t kModeMask = 0xFF;

// The positions of every item skinned or interpolated outside the cache; it
// grows for larger sub-meshes.
std::vector<float>& scratch(size_t vertices)
{
    static std::vector<float> s_scratch(kScratchVertices * 3);
    if (s_scratch.size() < vertices * 3)
        s_scratch.resize(vertices * 3);
    return s_scratch;
}

// m is column-major, with the translation in elements 12 to 14, and the point's w is taken as 1.
inline void transform(const float* m, const float* p, float* out)
{
    out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

void interpolateFrames(DrawGeometry& g)
{
    const size_t values = static_cast<size_t>(g.vertexCount) * 3;
    // Frames lie back to back, vertexCount * 3 floats each: with 100 vertices, frame 2 starts at
    // float 600.
    const float* a = g.positions + static_cast<size_t>(g.frameA) * values;
    const float* b = g.positions + static_cast<size_t>(g.frameB) * values;
    g.positionBuffer = 0;
    // Equal frames need no blend, so the item points straight at frame B's data.
    if (g.frameA == g.frameB) {
        g.positions = b;
        return;
    }
    std::vector<float>& out = scratch(static_cast<size_t>(g.vertexCount));
    // a + (b - a) * blend: a blend of 0.25 between 4 and 8 gives 5.
    for (size_t i = 0; i < values; ++i)
        out[i] = (b[i] - a[i]) * g.blend + a[i];
    g.positions = out.data();
}

void skinBones(DrawGeometry& g)
{
    // Without weights or influence counts, the positions are left as they are.
    if (!g.weights || !g.influenceCounts)
        return;
    if (g.useSkinCache) {
        if (const SkinCacheEntry* hit = SkinCacheFind(g.skinCacheKey, g.animationKey, g.vertexCount)) {
            g.positionBuffer = hit->buffer;
            return;
        }
    }
    const BonePalette& palette = Toolkit().bonePalette;
    // Without a pose of this pass (the palette base) there is nothing to skin by.
    if (g.frameA < 0 || g.frameA >= palette.count)
        return;
    const Matrix4x4* base = palette.matrices.data() + g.frameA;
    // Bone indices count from the base: a palette of 40 with base 10 leaves bones 0 to 29.
    const int32_t bones = palette.count - g.frameA;
    const size_t vertices = static_cast<size_t>(g.vertexCount);
    if (g.useSkinCache) {
        // When the insert yields no entry, the result goes into the scratch buffer below instead.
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
    std::vector<float>& out = scratch(vertices);
    SkinVertices(g.weights, g.influenceCounts, g.vertexCount, base, bones, out.data());
    g.positionBuffer = 0;
    g.positions = out.data();
}

} // namespace

int64_t SkinPartKey(int32_t handle, int32_t subMesh, int32_t variant)
{
    // Handle 3, sub-mesh 1, variant 2 gives ((3 * 64 + 1) * 64 + 2) * 256 = 3162624. The low 8
    // bits stay zero, and keys stay distinct while the sub-mesh and variant are below 64.
    return ((static_cast<int64_t>(handle) * 64 + subMesh) * 64 + variant) * 256;
}

void SkinVertices(const BoneWeight* weights, const uint8_t* influenceCounts, int32_t vertexCount,
                  const Matrix4x4* palette, int32_t paletteCount, float* out)
{
    const BoneWeight* w = weights;
    // weights holds influenceCounts[v] consecutive entries for each vertex, read in order through
    // w.
    for (int32_t v = 0; v < vertexCount; ++v, out += 3) {
        const uint8_t n = influenceCounts[v];
        // A single influence is transformed without its weight; a bone past the palette puts the
        // vertex at the origin.
        if (n == 1) {
            if (w->bone < paletteCount)
                transform(palette[w->bone].data(), w->position, out);
            else
                out[0] = out[1] = out[2] = 0.0f;
            ++w;
            continue;
        }
        // A vertex with no influences stays at the origin and uses up no weights; bones past the
        // palette add nothing.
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
    // The clamped variant is written back: with 3 variants, 7 becomes 2.
    instance.variant = static_cast<int8_t>(std::clamp<int32_t>(instance.variant, 0, model->VariantCount() - 1));
    const int32_t variant = instance.variant;
    const std::vector<SubMesh>& meshes = model->variants[static_cast<size_t>(variant)].subMeshes;

    // With caching on, animation is skipped only when every sub-mesh has an entry for this
    // animation key; a single miss animates the whole model.
    bool cached = instance.useSkinCache != 0;
    for (size_t i = 0; cached && i < meshes.size(); ++i) {
        cached = SkinCacheFind(SkinPartKey(instance.model, static_cast<int32_t>(i), variant), instance.animationKey,
                               meshes[i].vertexCount)
            != nullptr;
    }
    // A fully cached model keeps kSkinBones, so each of its items finds its cache entry in
    // skinBones.
    int32_t mode = DrawGeometry::kSkinBones;
    const ModelSkeleton& skeleton = *model->skeletonRef;
    BonePalette& palette = Toolkit().bonePalette;
    // Layers come first, then the skeleton's keys, then the first sub-mesh's vertex frames; with
    // none of these the model is drawn static.
    if (!cached) {
        if (layerCount > 0 && layers)
            mode = AnimateBoneLayers(skeleton, instance, layerCount, layers, palette);
        else if (skeleton.HasKeys())
            mode = AnimateBones(skeleton, instance, palette);
        else if (!meshes.empty())
            mode = AnimateVertices(meshes.front(), instance);
        else
            mode = DrawGeometry::kSkinStatic;
    }

    for (size_t i = 0; i < meshes.size(); ++i) {
        const SubMesh& mesh = meshes[i];
        DrawGeometry g;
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

void SkinItemGeometry(DrawGeometry& geometry)
{
    // Static and unknown modes leave the geometry as it is; vertex frames are blended only when
    // the item has positions.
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
