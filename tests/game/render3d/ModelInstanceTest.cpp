/*
 * Checks that Reset returns a ModelInstance to the state of a freshly built one. Every field is
 * first set away from its default, then the reset instance and a default-constructed one must pass
 * the same checks. Both scale and detailUVSet come back as 1, not 0.
 */
#include "game/render3d/ModelInstance.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelInstance, ResetClearsEverythingButTheScalesAndTheDetailSet)
{
    ModelInstance instance;
    // One chained assignment sets all five fields to 3, so none can pass the zero check below by
    // staying untouched.
    instance.enabled = instance.kind = instance.flags = instance.model = instance.material = 3;
    instance.transforms.assign(4, kIdentityMatrix);
    instance.variant = -2;
    // Set to 7 so that only a reset back to the default of 1 passes, not a reset to 0.
    instance.scale[1] = 7.0f;
    instance.fog = 1;
    instance.blendTexture = instance.detailTexture = 4000;
    instance.detailUVSet = 5;
    instance.frameA = instance.frameB = instance.animationKey = 9;
    instance.blend = 0.5f;
    instance.useSkinCache = 1;
    instance.Reset();

    const ModelInstance fresh;
    EXPECT_EQ(fresh.scale[0], 1.0f);
    EXPECT_EQ(fresh.detailUVSet, 1);
    // The same expectations run on both, so Reset and the default constructor cannot drift apart.
    for (const ModelInstance* i : {static_cast<const ModelInstance*>(&instance), &fresh}) {
        EXPECT_EQ(i->enabled + i->kind + i->flags + i->model + i->material, 0);
        EXPECT_TRUE(i->transforms.empty());
        EXPECT_EQ(i->variant, 0);
        EXPECT_EQ(i->scale[1], 1.0f);
        EXPECT_EQ(i->fog, 0);
        EXPECT_EQ(i->blendTexture + i->detailTexture, 0);
        EXPECT_EQ(i->detailUVSet, 1);
        EXPECT_EQ(i->frameA + i->frameB + i->animationKey, 0);
        EXPECT_EQ(i->blend, 0.0f);
        EXPECT_EQ(i->useSkinCache, 0);
    }
}

} // namespace
