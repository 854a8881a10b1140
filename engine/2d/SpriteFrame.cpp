/*
 * Holds one rectangle of a texture in pixels and in points, with its rotation and the offset and
 * untrimmed size that place a trimmed image. Both init paths go through setGeometry, which stores
 * the pixel values and derives the point ones; the texture is either held or looked up from the
 * file name on each getTexture call.
 */
#include "engine/2d/SpriteFrame.h"

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new SpriteFrame;
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame()
{
    safeRelease(_texture);
}

void SpriteFrame::setGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                              const Size& originalSizeInPixels)
{
    // Point values are pixel values divided by the content scale factor: with a factor of 2, a 64
    // x 32 pixel rect at (10, 4) becomes 32 x 16 points at (5, 2).
    const float scale = Director::getInstance()->getContentScaleFactor();
    _rectInPixels = rectInPixels;
    _rotated = rotated;
    _offsetInPixels = offsetInPixels;
    _originalSizeInPixels = originalSizeInPixels;
    _rect = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale, rectInPixels.size.width / scale,
                 rectInPixels.size.height / scale);
    _offset = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    _originalSize = Size(originalSizeInPixels.width / scale, originalSizeInPixels.height / scale);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    setTexture(texture);
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // Any held texture is dropped, so getTexture falls back to the file name.
    safeRelease(_texture);
    _textureFilename = filename;
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new SpriteFrame;
    // The copy gets the file name and geometry first and then the same texture, so it holds both,
    // as the source does.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

Texture2D* SpriteFrame::getTexture()
{
    if (_texture)
        return _texture;
    // An empty file name yields null rather than a cache lookup.
    if (!_textureFilename.empty())
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    // Setting the held texture again returns before setRetained is reached.
    if (texture == _texture)
        return;
    setRetained(_texture, texture);
}

} // namespace engine
