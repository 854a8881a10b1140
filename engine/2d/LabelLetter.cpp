#include "engine/2d/LabelLetter.h"

#include "engine/renderer/TextureAtlas.h"

#include <utility>

namespace engine {

LabelLetter::LabelLetter()
{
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
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        if (_flippedX)
            std::swap(x1, x2);
        if (_flippedY)
            std::swap(y1, y2);

        const float* m = _transformToBatch.m;
        const auto corner = [m, this](float px, float py) {
            return Vec3(px * m[0] + py * m[4] + m[12], px * m[1] + py * m[5] + m[13], _positionZ);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);

        if (_textureAtlas && _atlasIndex >= 0)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas || _atlasIndex < 0)
        return;
    Color4B color(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        const double factor = _displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

} // namespace engine
