/*
 * Keeps one lazily created cache that maps names to animations and holds one reference on each
 * stored animation until it is replaced or the cache is destroyed.
 */
#include "engine/2d/AnimationCache.h"

#include "engine/2d/Animation.h"

namespace engine {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

} // namespace

AnimationCache* AnimationCache::getInstance()
{
    if (!s_sharedAnimationCache)
        s_sharedAnimationCache = new AnimationCache;
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    safeRelease(s_sharedAnimationCache);
}

AnimationCache::~AnimationCache()
{
    for (auto& entry : _animations)
        entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (!animation)
        return;
    // The new animation is retained before the old one is released, so storing the same animation
    // again under its name never drops its count to zero on the way.
    animation->retain();
    // A new name inserts a null slot here, so a null slot means nothing was stored under the name
    // before.
    Animation*& slot = _animations[name];
    if (slot)
        slot->release();
    slot = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    const auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

} // namespace engine
