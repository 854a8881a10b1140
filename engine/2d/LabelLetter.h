#pragma once

#include "engine/2d/Sprite.h"

namespace engine {

// One letter of a Label handed out by Label::getLetter. It never draws
// itself: its quad lives at its atlas index in the texture atlas of its
// page's batch, so moving or recolouring the letter changes the glyph the
// label draws.
class LabelLetter : public Sprite {
public:
    // Starts invisible. Null when the texture cannot be used.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect);
    // A letter without a picture (a space); stays visible.
    static LabelLetter* create();

    using Sprite::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Writes the quad into the page atlas whether the letter is visible or
    // not, then updates the children.
    void updateTransform() override;

protected:
    LabelLetter();

    void updateColor() override;
};

} // namespace engine
