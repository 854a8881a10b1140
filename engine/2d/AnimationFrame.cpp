/*
 * Makes autoreleased frames that retain their sprite frame on creation and release it when
 * destroyed.
 */
#include "engine/2d/AnimationFrame.h"

#include "engine/2d/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame)
{
    // A null sprite frame returns before anything is allocated.
    if (!spriteFrame)
        return nullptr;
    auto* frame = new AnimationFrame;
    spriteFrame->retain();
    frame->_spriteFrame = spriteFrame;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame()
{
    safeRelease(_spriteFrame);
}

} // namespace engine
