/*
 * Holds one pass's queued instances, copied animation layers and lights in a single static
 * DrawPassLists, plus a static pool of heap-allocated draw items that is reused across flushes.
 * DrawQueueAddItem takes a pool slot, copies the geometry and the instance state into it and
 * computes its sort key. DrawQueueFlush sorts the used part of the pool by that key and hands each
 * item, or each run of items sharing stage state, to the material or plain drawing functions. It
 * then marks the pool empty without freeing it. DrawQueueInit fills the pool ahead of use, and
 * DrawQueueFree releases it.
 */
#include "game/render3d/DrawQueue.h"

#include "game/render3d/ItemDrawing.h"
#include "game/render3d/MaterialDrawing.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ToolkitState.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr size_t kPoolStep = 512;
// Values 1 to 3071 are material indices, anything else a texture handle.
constexpr int32_t kFirstMaterial = 1;
constexpr int32_t kLastMaterial = 3071;

// items holds every allocation made so far, and count is how many are in use now. Slots past count
// keep their objects for reuse.
struct ItemPool {
    std::vector<std::unique_ptr<DrawItem>> items;
    size_t count = 0;
};

ItemPool& pool()
{
    static ItemPool s_pool;
    return s_pool;
}

bool isMaterial(int32_t value)
{
    return value >= kFirstMaterial && value <= kLastMaterial;
}

} // namespace

DrawPassLists& DrawPass()
{
    static DrawPassLists s_lists;
    return s_lists;
}

void DrawQueueAddModel(ModelInstance* instance, int32_t layerCount, const AnimationLayer* layers)
{
    DrawPassLists& pass = DrawPass();
    if (!instance || !instance->enabled || instance->transforms.empty()
        || pass.instanceCount >= DrawPassLists::kMaxInstances)
        return;
    // The instance takes a slot even when none of its layers fit; its entry then has zero layers
    // and a null layer pointer.
    InstanceEntry& entry = pass.instances[static_cast<size_t>(pass.instanceCount++)];
    entry = InstanceEntry{0, nullptr, instance};
    if (!layers || layerCount <= 0 || pass.layerCount >= DrawPassLists::kMaxLayers)
        return;
    // Layers are copied into the shared pool one after another. With 2046 slots used and a
    // layerCount of 5, only 2 are copied and entry.layerCount ends at 2.
    entry.layers = &pass.layers[static_cast<size_t>(pass.layerCount)];
    for (int32_t i = 0; i < layerCount && pass.layerCount < DrawPassLists::kMaxLayers; ++i) {
        pass.layers[static_cast<size_t>(pass.layerCount++)] = layers[i];
        ++entry.layerCount;
    }
}

void DynamicLightAdd(const float* position, const float* second, float radius, float red, float green,
                     float blue)
{
    DrawPassLists& pass = DrawPass();
    // A light whose three colour components are all exactly zero is dropped before it uses a slot.
    if (pass.lightCount >= DrawPassLists::kMaxLights || (red == 0.0f && green == 0.0f && blue == 0.0f))
        return;
    DynamicLight& light = pass.lights[static_cast<size_t>(pass.lightCount++)];
    // position and second must each point to at least three floats. The w of the position and the
    // alpha of the colour are fixed at 1.
    light = DynamicLight{{position[0], position[1], position[2], 1.0f},
                         std::max(radius, 0.1f),
                         {red, green, blue, 1.0f},
                         {second[0], second[1], second[2]}};
}

DrawItem* DrawQueueAllocItem()
{
    ItemPool& p = pool();
    // The vector may move when it grows, but the DrawItem objects stay where they are, so pointers
    // handed out earlier remain valid.
    if (p.count == p.items.size())
        p.items.resize(p.items.size() + kPoolStep);
    std::unique_ptr<DrawItem>& slot = p.items[p.count++];
    // A slot filled in an earlier frame is reset in place instead of being allocated again.
    if (slot)
        *slot = DrawItem{};
    else
        slot = std::make_unique<DrawItem>();
    return slot.get();
}

void DrawQueueInit()
{
    for (size_t i = 0; i < kPoolStep; ++i)
        DrawQueueAllocItem();
    // Allocating 512 items and then resetting the count leaves 512 built items ready for the first
    // frame.
    pool().count = 0;
}

void DrawQueueFree()
{
    ItemPool& p = pool();
    // Swapping with an empty vector releases the capacity as well as the items.
    std::vector<std::unique_ptr<DrawItem>>().swap(p.items);
    p.count = 0;
}

void DrawQueueAddItem(const DrawGeometry& geometry, int32_t material, const ModelInstance* instance)
{
    DrawItem* item = DrawQueueAllocItem();
    item->geometry = geometry;
    item->material = material;
    const int32_t sort = isMaterial(material) ? MaterialSortValue(material) : 1;
    // For a material index, the sort value lands above bit 16. Material 5 with sort value 3 gives
    // 5 | 196608 = 196613, so items group by sort value first and then by material. A texture
    // handle gets sort value 1.
    item->sortKey = material | (sort << 16);
    // Without an instance, the item keeps the null transforms and the zero fog and textures of its
    // cleared slot.
    if (instance) {
        item->fog = instance->fog;
        item->blendTexture = instance->blendTexture;
        item->detailTexture = instance->detailTexture;
        item->detailUVSet = instance->detailUVSet;
        item->transforms = &instance->transforms;
    }
}

void DrawQueueFlush()
{
    ItemPool& p = pool();
    const auto end = p.items.begin() + static_cast<std::ptrdiff_t>(p.count);
    if (p.count > 1) {
        // std::sort is not stable, so items with equal keys may be drawn in any order.
        std::sort(p.items.begin(), end, [](const std::unique_ptr<DrawItem>& a, const std::unique_ptr<DrawItem>& b) {
            return a->sortKey < b->sortKey;
        });
    }
    ToolkitState& s = Toolkit();
    static std::vector<const DrawItem*> s_run;
    for (auto it = p.items.begin(); it != end;) {
        const DrawItem& item = **it;
        // A run of items of one material and state: a crowd of one model
        // sets each stage's state once instead of once per member.
        auto next = it + 1;
        // A run needs a material index, at least two neighbouring items that share stage state,
        // and a material that draws by stage. The inner loop then collects every following item
        // that shares the first item's state, starting with the first itself.
        if (isMaterial(item.material) && next != end && ItemsShareStageState(item, **next)
            && MaterialDrawsByStage(item.material)) {
            s_run.clear();
            for (; it != end && ItemsShareStageState(item, **it); ++it)
                s_run.push_back(it->get());
            DrawItemsWithMaterial(s_run.data(), s_run.size());
            continue;
        }
        // Single items are drawn through the toolkit state, so the transforms and a copy of the
        // geometry must be set before the draw call reads them.
        s.transforms = item.transforms;
        s.geometry = item.geometry;
        if (isMaterial(item.material))
            DrawItemWithMaterial(item);
        else
            DrawItemPlain(item);
        it = next;
    }
    // The transforms pointer is cleared so it does not outlive the instances. Setting count to 0
    // keeps every item allocated for the next frame.
    s.transforms = nullptr;
    p.count = 0;
}

int32_t DrawQueueItemCount()
{
    return static_cast<int32_t>(pool().count);
}
