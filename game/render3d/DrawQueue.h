#pragma once

#include "game/render3d/DrawItem.h"
#include "game/render3d/ModelInstance.h"

#include <array>
#include <cstdint>

// The draw queue of a 3D pass: the model instances, their animation layers
// and the dynamic lights the caller queues for one Render3DFrame, and the
// pooled draw items the instances turn into. Queue limits are silent: what
// does not fit is dropped.

// An instance queued for the pass with the layers copied for it.
struct InstanceEntry {
    int32_t layerCount = 0;
    AnimationLayer* layers = nullptr;
    ModelInstance* instance = nullptr;
};

struct DynamicLight {
    float position[4] = {};
    float radius = 0.0f;
    float color[4] = {};
    float second[3] = {};
};

// The per-pass lists. The toolkit never empties them itself: the caller of
// Render3DFrame does after every pass (ResetCounts).
struct DrawPassLists {
    static constexpr int32_t kMaxInstances = 20096;
    static constexpr int32_t kMaxLayers = 2048;
    static constexpr int32_t kMaxLights = 32;

    std::array<InstanceEntry, kMaxInstances> instances;
    int32_t instanceCount = 0;
    std::array<AnimationLayer, kMaxLayers> layers;
    int32_t layerCount = 0;
    std::array<DynamicLight, kMaxLights> lights;
    int32_t lightCount = 0;

    void ResetCounts()
    {
        instanceCount = 0;
        layerCount = 0;
        lightCount = 0;
    }
};

DrawPassLists& DrawPass();

// Queues an enabled instance that has transforms, with copies of as many of
// its layers as the layer pool still holds. The instance must live until the
// pass is drawn.
void DrawQueueAddModel(ModelInstance* instance, int32_t layerCount = 0, const AnimationLayer* layers = nullptr);
// A point light of the pass; lights without colour are ignored. The radius
// is at least 0.1.
void DynamicLightAdd(const float* position, const float* second, float radius, float red, float green,
                     float blue);

// Queues a draw item with a copy of the geometry. With an instance the item
// takes its fog, blend and detail textures and detail UV set and is drawn
// once per transform of it; the instance must outlive the flush.
void DrawQueueAddItem(const DrawGeometry& geometry, int32_t material, const ModelInstance* instance);
// The next pooled item, cleared; the pool grows by 512 when it is full.
DrawItem* DrawQueueAllocItem();
// 512 cleared items ready in the pool.
void DrawQueueInit();
// Frees the pool and its items.
void DrawQueueFree();
// Draws every queued item sorted by sort key and empties the queue.
void DrawQueueFlush();
int32_t DrawQueueItemCount();
