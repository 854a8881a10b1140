/*
 * Exercises the draw queue: per-pass lists of model instances, animation layers and dynamic lights
 * with fixed capacities, and a pool of draw items that Flush hands back for reuse. The fixture
 * resets the shared pass counts around each test and frees the queue afterwards, so no test
 * depends on what another left behind.
 */
#include "game/render3d/DrawQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pass lists are process-wide: every test starts and ends with them empty.
class DrawQueueTest : public ::testing::Test {
protected:
    void SetUp() override { DrawPass().ResetCounts(); }
    void TearDown() override
    {
        DrawPass().ResetCounts();
        // Frees the item pool that some tests set up with DrawQueueInit.
        DrawQueueFree();
    }

    // The smallest instance the queue accepts: enabled, a model, and one identity transform.
    static ModelInstance drawable()
    {
        ModelInstance instance;
        instance.enabled = 1;
        instance.kind = ModelInstance::kKindModel;
        instance.transforms.push_back(kIdentityMatrix);
        return instance;
    }
};

TEST_F(DrawQueueTest, OnlyEnabledInstancesWithTransformsAreQueued)
{
    ModelInstance disabled = drawable();
    disabled.enabled = 0;
    ModelInstance noTransforms = drawable();
    noTransforms.transforms.clear();
    // A null, a disabled and a transform-less instance are each ignored.
    DrawQueueAddModel(nullptr);
    DrawQueueAddModel(&disabled);
    DrawQueueAddModel(&noTransforms);
    EXPECT_EQ(DrawPass().instanceCount, 0);

    ModelInstance instance = drawable();
    DrawQueueAddModel(&instance);
    ASSERT_EQ(DrawPass().instanceCount, 1);
    EXPECT_EQ(DrawPass().instances[0].instance, &instance);
    EXPECT_EQ(DrawPass().instances[0].layerCount, 0);
    EXPECT_EQ(DrawPass().instances[0].layers, nullptr);
}

TEST_F(DrawQueueTest, ListsDropWhatDoesNotFit)
{
    ModelInstance instance = drawable();
    for (int i = 0; i < DrawPassLists::kMaxInstances + 1; ++i)
        DrawQueueAddModel(&instance);
    EXPECT_EQ(DrawPass().instanceCount, DrawPassLists::kMaxInstances);

    DrawPass().ResetCounts();
    // One short of the layer pool, with the marker bone on the last layer, at index kMaxLayers -
    // 2.
    std::vector<AnimationLayer> layers(DrawPassLists::kMaxLayers - 1);
    layers.back().bone = 7;
    DrawQueueAddModel(&instance, static_cast<int32_t>(layers.size()), layers.data());
    // Two layers offered, one slot left: the second is dropped.
    std::vector<AnimationLayer> more(2);
    more[0].bone = 8;
    DrawQueueAddModel(&instance, 2, more.data());
    // The pool is full: the next instance has no layers.
    DrawQueueAddModel(&instance, 2, more.data());
    const DrawPassLists& pass = DrawPass();
    EXPECT_EQ(pass.layerCount, DrawPassLists::kMaxLayers);
    ASSERT_EQ(pass.instanceCount, 3);
    EXPECT_EQ(pass.instances[0].layerCount, DrawPassLists::kMaxLayers - 1);
    EXPECT_EQ(pass.instances[0].layers[DrawPassLists::kMaxLayers - 2].bone, 7);
    EXPECT_EQ(pass.instances[1].layerCount, 1);
    EXPECT_EQ(pass.instances[1].layers[0].bone, 8);
    EXPECT_EQ(pass.instances[2].layerCount, 0);
    EXPECT_EQ(pass.instances[2].layers, nullptr);

    const float position[3] = {1.0f, 2.0f, 3.0f};
    const float second[3] = {4.0f, 5.0f, 6.0f};
    // An all-black light is not added, even with a radius of 5.
    DynamicLightAdd(position, second, 5.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(pass.lightCount, 0);
    // One more light than fits; the extra one is dropped.
    for (int i = 0; i < DrawPassLists::kMaxLights + 1; ++i)
        DynamicLightAdd(position, second, 0.01f, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(pass.lightCount, DrawPassLists::kMaxLights);
    const DynamicLight& light = pass.lights[0];
    // A radius of 0.01 is stored as 0.1, and position and colour each gain a fourth component of
    // 1.
    EXPECT_FLOAT_EQ(light.radius, 0.1f);
    EXPECT_EQ(light.position[3], 1.0f);
    EXPECT_EQ(light.color[1], 0.5f);
    EXPECT_EQ(light.color[3], 1.0f);
    EXPECT_EQ(light.second[2], 6.0f);
}

TEST_F(DrawQueueTest, APooledItemIsClearedWhenTakenAgain)
{
    DrawQueueInit();
    // The pool hands this item out, Flush takes it back, and the next alloc returns the same item
    // with its fields zeroed.
    DrawItem* item = DrawQueueAllocItem();
    item->fog = 9;
    item->sortKey = 77;
    DrawQueueFlush();
    DrawItem* again = DrawQueueAllocItem();
    EXPECT_EQ(again, item);
    EXPECT_EQ(again->fog, 0);
    EXPECT_EQ(again->sortKey, 0);
    EXPECT_EQ(again->transforms, nullptr);
}

TEST_F(DrawQueueTest, ThePoolGrowsAndFlushEmptiesIt)
{
    DrawQueueInit();
    DrawGeometry geometry;
    // Material 0 names no texture: the items are skipped when drawn.
    for (int i = 0; i < 1300; ++i)
        DrawQueueAddItem(geometry, 0, nullptr);
    // All 1300 items stay queued, so the pool grew to hold them.
    EXPECT_EQ(DrawQueueItemCount(), 1300);
    DrawQueueFlush();
    EXPECT_EQ(DrawQueueItemCount(), 0);
}

} // namespace
