/*
 * Draws the quads of the node's own texture atlas with one quad command, and keeps colour, opacity
 * and blend function in step with whether the texture's alpha is premultiplied. initWithTexture
 * builds a fresh atlas and derives the cell grid from the texture's size. updateBlendFunc picks
 * the blend function and the opacity mode from the texture. While the opacity modifies RGB,
 * setColor keeps the colour as given and passes Node a copy scaled by the displayed opacity, and
 * setOpacity scales it again.
 */
#include "engine/2d/AtlasNode.h"

#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace engine {

AtlasNode::~AtlasNode()
{
    safeRelease(_textureAtlas);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    // The cell counts divide by the cell size.
    if (tileWidth <= 0 || tileHeight <= 0)
        return false;
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    // The old atlas is only released once the new one has initialised; a failed atlas is released
    // and the node keeps what it had.
    auto* atlas = new TextureAtlas;
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    safeRelease(_textureAtlas);
    _textureAtlas = atlas;

    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();

    if (texture) {
        const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
        // Whole cells only: a texture 256 high with cells 24 high gives 256 / 24 = 10.67,
        // truncated to 10 rows.
        _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
        _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    } else {
        _itemsPerColumn = 0;
        _itemsPerRow = 0;
    }
    _quadsToDraw = itemsToRender;

    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::updateAtlasValues()
{
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setDirty(true);
    Texture2D* texture = _textureAtlas->getTexture();
    // The count is clamped to the atlas's capacity, so a larger _quadsToDraw never reaches past
    // its quads; a missing texture passes name 0.
    _quadCommand.init(_globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), std::min(_quadsToDraw, _textureAtlas->getCapacity()), transform,
                      flags);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const
{
    // While the opacity modifies RGB, Node holds the scaled colour, so the colour as set is
    // returned instead.
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color)
{
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // Integer arithmetic in int: red 200 at opacity 128 gives 200 * 128 / 255 = 100.
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    // After the opacity changes, the stored colour is scaled again with it.
    if (_isOpacityModifyRGB)
        setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // The colour is read under the old mode so the unscaled colour comes back, and then it is
    // applied again under the new mode.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

bool AtlasNode::isOpacityModifyRGB() const
{
    return _isOpacityModifyRGB;
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    // Without an atlas there is nothing to hold the texture, so the call does nothing.
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    // A premultiplied texture blends with ONE and has its colour scaled by opacity; any other
    // texture, or none, blends with SRC_ALPHA and keeps its colour.
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

} // namespace engine
