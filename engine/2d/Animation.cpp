/*
 * Makes empty autoreleased animations and appends a frame for each non-null sprite frame, in call
 * order.
 */
#include "engine/2d/Animation.h"

namespace engine {

Animation* Animation::create()
{
    auto* animation = new Animation;
    animation->autorelease();
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame)
{
    if (AnimationFrame* frame = AnimationFrame::create(spriteFrame))
        _frames.pushBack(frame);
}

} // namespace engine
