#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Types.h"

namespace engine {

class TextureAtlas;

// A node drawn from the quads of its own texture atlas over an image of
// equal cells, with one quad command. Subclasses fill the quads in
// updateAtlasValues.
class AtlasNode : public Node, public TextureProtocol {
public:
    ~AtlasNode() override;

    // False when the cell size is not positive or no atlas could be made.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    // The colour as set, before the opacity is folded in.
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override;
    virtual void updateAtlasValues();

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // The atlas's texture.
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    int getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(int quadsToDraw) { _quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    // Sizes are then taken in pixels; set it before initialising.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

protected:
    AtlasNode() = default;

    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc;
    int _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace engine
