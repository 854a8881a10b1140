#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/Types.h"

#include <cstdint>
#include <string>

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A node showing a rectangle of a texture (a whole image file, a texture or
// a sprite frame), possibly rotated in the texture, trimmed and flipped. It
// draws itself as one triangles command per frame, or, while a sprite batch
// holds it, keeps its quad in the batch's atlas and is drawn by the batch.
// Main thread only.
class Sprite : public Node, public TextureProtocol {
public:
    // The texture key of the shared 2 x 2 white texture of sprites without one.
    static constexpr const char* WHITE_TEXTURE_KEY = "/engine_2x2_white_image";

    // Each is autoreleased, or null when its initialiser fails.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);

    ~Sprite() override;

    std::string getDescription() const override;

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scaleX, float scaleY) override;
    void setScale(float scale) override;
    void setPosition(float x, float y) override;
    void setPosition(const Vec2& position) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;

    using Node::addChild;
    // A batched sprite takes only sprites of its batch's texture (others are
    // refused with a log line); they join the batch with it.
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batched sprites: recomputes a dirty quad and writes it into the atlas,
    // then does the same for the children.
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;
    bool init() override;

    virtual SpriteBatchNode* getBatchNode() const;
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    // The texture cache's texture of the file with its whole rectangle; the
    // white texture and an empty rectangle when the file is missing.
    virtual void setTexture(const std::string& filename);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setTextureRect(const Rect& rect);
    virtual void setVertexRect(const Rect& rect);
    // A null frame changes nothing (logged).
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    // A name the sprite-frame cache lacks changes nothing (logged).
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setDisplayFrame(SpriteFrame* spriteFrame);
    virtual bool isFrameDisplayed(SpriteFrame* spriteFrame) const;
    // The frame set last, or a new autoreleased one made from the sprite's
    // texture and rectangle.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const;
    virtual SpriteFrame* displayFrame() const;
    // An animation name the cache lacks or an index outside its frames
    // changes nothing (logged).
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const;
    virtual void setDirty(bool dirty);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    // False (logged) for a null frame.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False (logged) for a name the sprite-frame cache lacks.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithFile(const std::string& filename);
    // The rectangle (points) as texture coordinates of the quad, following
    // the rotation and the flips.
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    Texture2D* getTexture() const override { return _texture; }
    // Null means the shared white texture. A batched sprite keeps its texture.
    void setTexture(Texture2D* texture) override;

    // Draws the picture upside down while set.
    void setFlippedY(bool flippedY);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    // The quad, white, that a parentless sprite in a batch gets from
    // setTextureRect(rect, false, rect's size) and setPosition(position) when
    // it is anchored at its top-left corner and neither turned, scaled,
    // skewed nor flipped: the same floats, without a sprite. Labels write
    // their glyph quads this way.
    static V3F_C4B_T2F_Quad topLeftQuadInBatch(const Rect& rect, const Vec2& position, const Texture2D* texture);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }

    // The batch atlas and the slot of this sprite's quad in it (-1: none);
    // written directly by batches and labels.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    int32_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int32_t atlasIndex) { _atlasIndex = atlasIndex; }

protected:
    Sprite();

    void updateColor() override;

    // Marks this sprite and its sprite descendants dirty once per change.
    void markRecursiveDirty();
    // The quad positions from the offset position and the rectangle.
    void setQuadPositionsFromRect();
    // The quad positions as the batch draws them: the flipped rectangle at
    // the offset position, through _transformToBatch.
    void setQuadPositionsInBatch();
    // The displayed colour and opacity, premultiplied when the opacity
    // modifies the colour.
    Color4B quadColor() const;
    // The polygon borrows the quad again.
    void pointPolygonAtQuad();
    // A child added while batched joins the batch; false when the batch
    // refuses it.
    bool joinBatch(Node* child);

    TextureAtlas* _textureAtlas = nullptr; // not retained
    int32_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr; // not retained
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc;
    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad{};
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;
};

} // namespace engine
