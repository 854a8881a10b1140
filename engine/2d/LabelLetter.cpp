/*
 * A sprite that never draws itself: on a transform or colour change it rewrites its quad at its
 * atlas index in the page's texture atlas, and the label draws that atlas.
 */
#include "engine/2d/LabelLetter.h"

#include "engine/renderer/TextureAtlas.h"

namespace engine {

LabelLetter::LabelLetter()
{
    // Until an atlas is set, updateTransform and updateColor keep the quad local; they also skip
    // the write while the atlas index is negative.
    _textureAtlas = nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* letter = new LabelLetter;
    if (!letter->initWithTexture(texture, rect, false)) {
        delete letter;
        return nullptr;
    }
    letter->setVisible(false);
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::create()
{
    auto* letter = new LabelLetter;
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    letter->autorelease();
    return letter;
}

void LabelLetter::draw(Renderer*, const Mat4&, uint32_t)
{
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        setQuadPositionsInBatch();
        if (_textureAtlas && _atlasIndex >= 0)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Clears both dirty flags, so the quad is not rewritten until the letter changes again.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas || _atlasIndex < 0)
        return;
    const Color4B color = quadColor();
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

} // namespace engine
