#pragma once

#include "engine/base/Clonable.h"
#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

#include <string>

namespace engine {

class Texture2D;

// One named rectangle of a texture (usually a sprite-sheet entry) with the
// trim information that places a trimmed image inside its untrimmed box.
// Pixel values are kept as given; point values are derived from them with
// the director's content scale factor at initialisation. Main thread only.
class SpriteFrame : public Ref, public Clonable {
public:
    // Autoreleased; the texture (null allowed) is retained.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame();
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    // No texture is held: getTexture loads the file through the texture cache.
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    // Autoreleased copy with the same file name, geometry and texture.
    SpriteFrame* clone() const override;

    // The held texture; else the texture cache's texture of the file name
    // (asked again on every call, never stored); else null.
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);

    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    const std::string& getTextureFilename() const { return _textureFilename; }

protected:
    void setGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                     const Size& originalSizeInPixels);

    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
};

} // namespace engine
