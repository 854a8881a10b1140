/*
 * Checks the shared AnimationCache. getInstance gives one object until destroyInstance, an added
 * animation is retained under its name, and adding another under the same name releases the
 * earlier one. Destroying the cache releases what it held and leaves a fresh instance empty.
 */
#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(AnimationCache, KeepsAnimationsByNameUntilItIsDestroyed)
{
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(AnimationCache::getInstance(), cache);
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);

    Animation* walk = Animation::create();
    walk->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1), false, Vec2(), Size(1, 1)));
    // A null frame is not added, so the animation keeps its one frame.
    walk->addSpriteFrame(nullptr);
    ASSERT_EQ(walk->getFrames().size(), 1u);
    Animation* run = Animation::create();
    // Retained before the autorelease pool is cleared, so both survive with a count of 1 and the
    // cache's own hold shows as 2.
    walk->retain();
    run->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();

    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);
    EXPECT_EQ(walk->getReferenceCount(), 2u);
    // Replaced: the earlier animation is released.
    cache->addAnimation(run, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), run);
    EXPECT_EQ(walk->getReferenceCount(), 1u);

    AnimationCache::destroyInstance();
    EXPECT_EQ(run->getReferenceCount(), 1u);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    walk->release();
    run->release();
}
