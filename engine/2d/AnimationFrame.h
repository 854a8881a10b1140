#pragma once

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

// One frame of an animation: the sprite frame it shows (retained).
class AnimationFrame : public Ref {
public:
    // Autoreleased; null for a null sprite frame.
    static AnimationFrame* create(SpriteFrame* spriteFrame);

    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
};

} // namespace engine
