#pragma once

#include "engine/2d/AnimationFrame.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class SpriteFrame;

// An ordered list of frames, each carrying a sprite frame.
class Animation : public Ref {
public:
    // Autoreleased and empty.
    static Animation* create();

    // Appends a frame showing the sprite frame; a null one is ignored.
    void addSpriteFrame(SpriteFrame* spriteFrame);
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }

protected:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
};

} // namespace engine
