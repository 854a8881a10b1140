/*
 * Draws a string as a row of fixed-size cells cut from a character-map texture, one quad per byte
 * in the node's texture atlas. initWithString sizes the atlas to the first string and passes it to
 * setString. setString grows the atlas when needed, stores the text, rewrites every quad through
 * updateAtlasValues and sets the content size and the count of quads to draw. cellColor gives the
 * vertex colour both when quads are rebuilt and when updateColor only repaints quads already
 * written.
 */
#include "engine/2d/LabelAtlas.h"

#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas;
    label->autorelease();
    return label;
}

LabelAtlas::~LabelAtlas() = default;

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // One atlas slot per byte of the first string; a longer string later makes setString grow the
    // capacity.
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size())))
        return false;
    _mapStartChar = static_cast<uint8_t>(startCharMap);
    setString(string);
    return true;
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

void LabelAtlas::setString(const std::string& label)
{
    const auto length = static_cast<int>(label.size());
    // Capacity only grows, and it must grow before updateAtlasValues, which writes no more quads
    // than the capacity holds.
    if (_textureAtlas && length > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(length);
    _string = label;
    updateAtlasValues();
    // Width is one item per byte: five bytes of 16-point items give 80 points by the item height.
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues()
{
    // Also keeps the division and remainder by _itemsPerRow below from seeing zero.
    if (_itemsPerRow == 0 || !_textureAtlas)
        return;
    Texture2D* texture = _textureAtlas->getTexture();
    if (!texture)
        return;
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Item sizes are in points while the texture is measured in pixels, so they are scaled to
    // match unless the scale factor is ignored.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const int cells = _itemsPerRow * _itemsPerColumn;
    const Color4B color = cellColor();
    const auto itemWidth = static_cast<float>(_itemWidth);
    const auto itemHeight = static_cast<float>(_itemHeight);

    const int length = std::min(static_cast<int>(_string.size()), _textureAtlas->getCapacity());
    for (int i = 0; i < length; ++i) {
        // The difference wraps in a byte: with a start of 48, a space (32) gives cell 240, so
        // bytes below the start usually land past the last cell.
        const int cell = static_cast<uint8_t>(static_cast<uint8_t>(_string[static_cast<size_t>(i)]) - _mapStartChar);
        const float x = static_cast<float>(i) * itemWidth;
        V3F_C4B_T2F_Quad quad;
        if (cell >= cells) {
            // A character the map has no cell for keeps its place and shows
            // nothing.
            quad.bl.vertices = quad.br.vertices = quad.tl.vertices = quad.tr.vertices = Vec3(x, 0.0f, 0.0f);
            _textureAtlas->updateQuad(&quad, i);
            continue;
        }
        // Cells run left to right, then downward: with 10 per row, cell 23 is row 2, column 3.
        const int row = cell / _itemsPerRow;
        const int column = cell % _itemsPerRow;
        // Texture coordinates are fractions of the texture: 16-pixel items on a 256-pixel-wide
        // texture give column 3 the span 0.1875 to 0.25.
        const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.bl.vertices = Vec3(x, 0.0f, 0.0f);
        quad.br.vertices = Vec3(x + itemWidth, 0.0f, 0.0f);
        quad.tl.vertices = Vec3(x, itemHeight, 0.0f);
        quad.tr.vertices = Vec3(x + itemWidth, itemHeight, 0.0f);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
    _textureAtlas->setDirty(true);
}

Color4B LabelAtlas::cellColor() const
{
    if (!_isOpacityModifyRGB)
        return Color4B(_displayedColor, _displayedOpacity);
    // The parent's colour tints only when the parent cascades its colour; otherwise white leaves
    // each channel as it is.
    const Color3B parent =
        _parent && _parent->isCascadeColorEnabled() ? _parent->getDisplayedColor() : Color3B::WHITE;
    const auto share = [this](uint8_t own, uint8_t inherited) {
        // Each channel is scaled and truncated: own 200, parent 255 and opacity 128 give 200 × 1 ×
        // 0.502, stored as 100.
        return static_cast<uint8_t>(own * (inherited / 255.0) * (_displayedOpacity / 255.0));
    };
    return Color4B(share(_colorUnmodified.r, parent.r), share(_colorUnmodified.g, parent.g),
                   share(_colorUnmodified.b, parent.b), _displayedOpacity);
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas)
        return;
    const Color4B color = cellColor();
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // Repaints only quads the atlas already holds, and never more than the text has bytes; texture
    // coordinates are left as they are.
    const int length = std::min(static_cast<int>(_string.size()), _textureAtlas->getTotalQuads());
    for (int i = 0; i < length; ++i)
        quads[i].tl.colors = quads[i].tr.colors = quads[i].bl.colors = quads[i].br.colors = color;
    if (length > 0)
        _textureAtlas->setDirty(true);
}

} // namespace engine
