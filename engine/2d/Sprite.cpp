/*
 * Shows a rectangle of a texture as a quad that is either drawn on its own or kept in a sprite
 * batch's atlas. The initialisers funnel into initWithTexture, which resets state and then calls
 * setTexture and setTextureRect. setTextureRect derives the content size, the offset inside the
 * untrimmed box, the quad positions and the texture coordinates, and then points _polyInfo back at
 * _quad so that colour and flip edits land on the quad. Unbatched sprites submit _polyInfo as a
 * triangles command in draw. Batched sprites are marked dirty by every transform setter, and
 * updateTransform later recomputes their quad through _transformToBatch and writes it into the
 * atlas slot _atlasIndex.
 */
#include "engine/2d/Sprite.h"

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine {

namespace {

// Top-left, bottom-left, top-right / bottom-right, top-right, bottom-left.
unsigned short s_quadIndices[6] = {0, 1, 2, 3, 2, 1};

// Side in pixels of the white image: 2 × 2 pixels × 4 bytes gives a 16-byte buffer.
constexpr uint8_t kWhiteImageSide = 2;

// Points-to-pixels factor used for texture coordinates, polygon sizes and frames made from a
// sprite.
float directorContentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Scales origin and size alike; with scale 2, (10, 20, 30, 40) becomes (20, 40, 60, 80).
Rect pointsToPixels(const Rect& rect)
{
    const float scale = directorContentScale();
    return Rect(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
}

// The texture cache's shared white texture, made on first request.
Texture2D* whiteTexture()
{
    // Null when there is no texture cache. A texture the cache already has under the key is
    // returned as is; otherwise one is built from an all-0xFF buffer, and null comes back if the
    // image fails to initialise.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY, false))
        return texture;
    unsigned char pixels[kWhiteImageSide * kWhiteImageSide * 4];
    std::memset(pixels, 0xFF, sizeof(pixels));
    auto* image = new Image;
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels, static_cast<ssize_t>(sizeof(pixels)), kWhiteImageSide, kWhiteImageSide))
        texture = cache->addImage(image, Sprite::WHITE_TEXTURE_KEY, false);
    // Drops this function's own reference to the image whether or not the cache took it.
    image->release();
    return texture;
}

} // namespace

// Factories

Sprite* Sprite::create()
{
    // The factories delete on failure rather than release, since the object was never
    // autoreleased; only a fully initialised sprite is autoreleased.
    auto* sprite = new Sprite;
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename)
{
    auto* sprite = new Sprite;
    if (!sprite->initWithFile(filename)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* sprite = new Sprite;
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    // A null frame is refused here before any sprite is allocated, so nothing is logged.
    if (!spriteFrame)
        return nullptr;
    auto* sprite = new Sprite;
    if (!sprite->initWithSpriteFrame(spriteFrame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    // Drops the references that setRetained took in setSpriteFrame and setTexture.
    safeRelease(_spriteFrame);
    safeRelease(_texture);
}

std::string Sprite::getDescription() const
{
    // A batched sprite reports the atlas texture, because setTexture leaves _texture alone while
    // batched.
    Texture2D* texture = _batchNode && _textureAtlas ? _textureAtlas->getTexture() : _texture;
    const int textureID = texture ? static_cast<int>(texture->getName()) : 0;
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag, textureID);
}

// Initialisers

bool Sprite::init()
{
    // Null texture and zero rectangle: setTexture substitutes the shared white texture.
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithFile(const std::string& filename)
{
    // False only when the cache cannot load the file; the rectangle is the texture's whole content
    // size in points.
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    const Rect rect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    // Flags start clean and _batchNode null, so the setTextureRect call below writes node-local
    // quad positions instead of only marking the sprite dirty.
    _batchNode = nullptr;
    _recursiveDirty = false;
    setDirty(false);

    _opacityModifyRGB = true;
    _flippedX = false;
    _flippedY = false;

    // Premultiplied-alpha blending by default; updateBlendFunc replaces it only if setTexture
    // actually changes the texture.
    _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    setAnchorPoint(Vec2(0.5f, 0.5f));
    _offsetPosition = Vec2::ZERO;

    // The quad is zeroed first so that texture coordinates stay 0 when setTextureCoords returns
    // early (no texture or a texture without pixels).
    std::memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
    const Color4B white(255, 255, 255, 255);
    _quad.tl.colors = white;
    _quad.bl.colors = white;
    _quad.tr.colors = white;
    _quad.br.colors = white;

    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // A shader missing from the cache leaves the sprite with a null program state.
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);

    // The texture must come before the rectangle, since setTextureCoords divides by the texture's
    // pixel size.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);

    // A new sprite ends up dirty, so the first updateTransform after it joins a batch computes its
    // quad.
    _recursiveDirty = true;
    setDirty(true);
    // The only return value of this initialiser, so every initWithTexture overload succeeds.
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) {
        log("Sprite: no sprite frame to show");
        return false;
    }
    // The frame's own rectangle first; setSpriteFrame then adds its offset, rotation and untrimmed
    // size. The result of this init is returned even though setSpriteFrame runs regardless.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// A missing file gives a null texture, which initWithTexture turns into the white texture.
bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    Texture2D* texture = _director->getTextureCache()->addImage(info.filename);
    if (!initWithTexture(texture))
        return false;
    // Replaces the quad-backed polygon that initWithTexture set up; updateColor, setFlippedY and
    // draw now use the given vertices until setTextureRect runs again.
    _polyInfo = info;
    const float scale = directorContentScale();
    // The info rectangle is in pixels; for example, width 200 at scale 2 gives a content width of
    // 100 points.
    setContentSize(Size(_polyInfo.rect.size.width / scale, _polyInfo.rect.size.height / scale));
    return true;
}

// Texture and frame

void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    setTexture(texture);
    // A file that cannot be loaded leaves the white texture with an empty rectangle.
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(Texture2D* texture)
{
    // Null selects the white texture; a batched sprite ignores every call, null included.
    if (!texture)
        texture = whiteTexture();
    // An unchanged texture skips updateBlendFunc, so a blend function set by hand survives.
    if (_batchNode || texture == _texture)
        return;
    setRetained(_texture, texture);
    updateBlendFunc();
}

// With premultiplied alpha, opacity also scales the colour (see quadColor); otherwise ordinary
// alpha blending is used with the colour left unscaled. No texture counts as the second case.
void Sprite::updateBlendFunc()
{
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// The content size becomes the untrimmed size while _rect keeps the trimmed rectangle, which is
// centred in it and moved by the frame offset, mirrored per flip. For example, untrimmed 100×80,
// rect 60×40 and offset (5, -3) give (25, 17); with flippedX the offset x becomes -5 + 20 = 15.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        relativeOffset.x = -relativeOffset.x;
    if (_flippedY)
        relativeOffset.y = -relativeOffset.y;
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2.0f;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2.0f;

    // Batched sprites get their positions later in updateTransform, through the batch transform;
    // an unbatched quad is rewritten here.
    if (_batchNode)
        setDirty(true);
    else
        setQuadPositionsFromRect();
    // Must come after the quad is filled. It also discards any polygon from initWithPolygon.
    pointPolygonAtQuad();
}

void Sprite::setVertexRect(const Rect& rect)
{
    _rect = rect;
}

// Axis-aligned and node-local at z 0; flips are not applied here. Offset (25, 17) with a 60×40
// rect gives bl (25, 17) and tr (85, 57).
void Sprite::setQuadPositionsFromRect()
{
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
}

void Sprite::setQuadPositionsInBatch()
{
    // The flips swap the corner coordinates here, and each corner then goes through the 2D part of
    // _transformToBatch: columns m[0]/m[1] and m[4]/m[5], translation m[12]/m[13], with z taken
    // from _positionZ.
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
}

V3F_C4B_T2F_Quad Sprite::topLeftQuadInBatch(const Rect& rect, const Vec2& position, const Texture2D* texture)
{
    // Each step is the general one's (setTextureRect, the node-to-parent
    // transform, setQuadPositionsInBatch, setTextureCoords) with this
    // sprite's values put in: anchor (0, 1), identity rotation, scale 1,
    // content size = rect size. Same operations in the same order, so that
    // every float comes out the same, signed zeros included.
    const float width = rect.size.width;
    const float height = rect.size.height;
    const Vec2 anchor(width * 0.0f, height * 1.0f);
    float x = position.x;
    float y = position.y;
    if (anchor != Vec2::ZERO) {
        x -= anchor.x;
        y -= anchor.y;
    }
    // For rect (0, 0, 10, 20) at position (50, 100): anchor (0, 20), x 50, y 80, m12 50, m13 80;
    // bl becomes (50, 80) and tr (60, 100), so the top-left corner sits at the position.
    const float m12 = 1.0f * -anchor.x + 0.0f * -anchor.y + (x + anchor.x);
    const float m13 = 0.0f * -anchor.x + 1.0f * -anchor.y + (y + anchor.y);
    const float x1 = 0.0f + (width - width) / 2.0f;
    const float y1 = 0.0f + (height - height) / 2.0f;
    const float x2 = x1 + width;
    const float y2 = y1 + height;
    const auto corner = [m12, m13](float px, float py) {
        return Vec3(px * 1.0f + py * 0.0f + m12, px * 0.0f + py * 1.0f + m13, 0.0f);
    };

    // Value-initialised, so texture coordinates stay 0 when the texture is null or has no pixels.
    V3F_C4B_T2F_Quad quad{};
    quad.bl.vertices = corner(x1, y1);
    quad.br.vertices = corner(x2, y1);
    quad.tl.vertices = corner(x1, y2);
    quad.tr.vertices = corner(x2, y2);
    const Color4B white(255, 255, 255, 255);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = white;

    const float pixelsWide = texture ? static_cast<float>(texture->getPixelsWide()) : 0.0f;
    const float pixelsHigh = texture ? static_cast<float>(texture->getPixelsHigh()) : 0.0f;
    if (pixelsWide > 0.0f && pixelsHigh > 0.0f) {
        // Texture coordinates follow the unrotated, unflipped branch of setTextureCoords.
        const Rect pixels = pointsToPixels(rect);
        const float left = pixels.origin.x / pixelsWide;
        const float right = (pixels.origin.x + pixels.size.width) / pixelsWide;
        const float top = pixels.origin.y / pixelsHigh;
        const float bottom = (pixels.origin.y + pixels.size.height) / pixelsHigh;
        quad.tl.texCoords = Tex2F(left, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.tr.texCoords = Tex2F(right, top);
        quad.br.texCoords = Tex2F(right, bottom);
    }
    return quad;
}

void Sprite::pointPolygonAtQuad()
{
    // Frees any vertices the polygon owned, then lends it _quad's four vertices starting at tl.
    // They are marked as not owned by the polygon, and six indices make two triangles.
    _polyInfo.releaseVertsAndIndices();
    _polyInfo.isVertsOwner = false;
    _polyInfo.triangles.verts = &_quad.tl;
    _polyInfo.triangles.indices = s_quadIndices;
    _polyInfo.triangles.vertCount = 4;
    _polyInfo.triangles.indexCount = 6;
}

void Sprite::setTextureCoords(const Rect& rectInPoints)
{
    // Batched sprites take the atlas texture's size. An early return keeps the previous
    // coordinates.
    Texture2D* texture = _batchNode && _textureAtlas ? _textureAtlas->getTexture() : _texture;
    if (!texture)
        return;
    // Scale 1, texture 256×128, rect (64, 32, 32, 16) gives left 0.25, right 0.375, top 0.25,
    // bottom 0.375.
    const Rect rect = pointsToPixels(rectInPoints);
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());
    // A texture without pixels has no coordinates to give.
    if (width <= 0.0f || height <= 0.0f)
        return;

    // A rotated region lies turned in the texture, so the rect's height spans x and its width
    // spans y. The flips then swap the opposite pair, and the corners are assigned turned.
    if (_rectRotated) {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.height) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.width) / height;
        if (_flippedX)
            std::swap(top, bottom);
        if (_flippedY)
            std::swap(left, right);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
        _quad.br.texCoords = Tex2F(left, bottom);
    } else {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.width) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.height) / height;
        if (_flippedX)
            std::swap(left, right);
        if (_flippedY)
            std::swap(top, bottom);
        _quad.tl.texCoords = Tex2F(left, top);
        _quad.bl.texCoords = Tex2F(left, bottom);
        _quad.tr.texCoords = Tex2F(right, top);
        _quad.br.texCoords = Tex2F(right, bottom);
    }
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) {
        log("Sprite: no sprite frame to show");
        return;
    }
    // The new frame is retained and the old one released only when they differ, so setting the
    // same frame twice keeps one reference.
    if (spriteFrame != _spriteFrame) {
        setRetained(_spriteFrame, spriteFrame);
    }
    _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();

    Texture2D* texture = spriteFrame->getTexture();
    // Goes through setTexture, so a batched sprite still keeps its texture.
    if (texture != _texture)
        setTexture(texture);

    _rectRotated = spriteFrame->isRotated();
    // The original size becomes the content size, so a trimmed frame keeps its untrimmed box.
    setTextureRect(spriteFrame->getRect(), _rectRotated, spriteFrame->getOriginalSize());
}

void Sprite::setDisplayFrame(SpriteFrame* spriteFrame)
{
    setSpriteFrame(spriteFrame);
}

// Compares GL texture names, rectangle and offset; rotation and original size are not checked.
bool Sprite::isFrameDisplayed(SpriteFrame* spriteFrame) const
{
    if (!spriteFrame || !_texture)
        return false;
    Texture2D* texture = spriteFrame->getTexture();
    if (!texture || texture->getName() != _texture->getName())
        return false;
    return spriteFrame->getRect().equals(_rect) && spriteFrame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame)
        return _spriteFrame;
    // Without a set frame, a fresh frame is built on each call from the rect, offset and content
    // size scaled to pixels; the sprite does not keep it.
    const float scale = directorContentScale();
    return SpriteFrame::createWithTexture(
        _texture, pointsToPixels(_rect), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * scale, _unflippedOffsetPositionFromCenter.y * scale),
        Size(_contentSize.width * scale, _contentSize.height * scale));
}

SpriteFrame* Sprite::getDisplayFrame() const
{
    return getSpriteFrame();
}

SpriteFrame* Sprite::displayFrame() const
{
    return getSpriteFrame();
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        log("Sprite: no animation named %s", animationName.c_str());
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // Negative indices are rejected before at(), as are indices past the last frame.
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) {
        log("Sprite: animation %s has no frame %ld", animationName.c_str(), static_cast<long>(frameIndex));
        return;
    }
    setSpriteFrame(frames.at(static_cast<size_t>(frameIndex))->getSpriteFrame());
}

// Batch relations

SpriteBatchNode* Sprite::getBatchNode() const
{
    return _batchNode;
}

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode)
{
    // Leaving a batch clears the slot and the atlas, cleans the flags and writes node-local
    // positions. Joining resets the batch transform and takes the batch's atlas; the slot is
    // assigned by the caller through setAtlasIndex.
    _batchNode = spriteBatchNode;
    if (!_batchNode) {
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        setQuadPositionsFromRect();
    } else {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
    }
}

bool Sprite::isDirty() const
{
    return _dirty;
}

void Sprite::setDirty(bool dirty)
{
    _dirty = dirty;
}

void Sprite::setDirtyRecursively(bool value)
{
    // This sprite takes the given value, but each sprite child is set to true recursively.
    // Non-sprite children, and anything below them, are not visited.
    _recursiveDirty = value;
    setDirty(value);
    for (size_t i = 0; i < _children.size(); ++i) {
        if (auto* sprite = dynamic_cast<Sprite*>(_children.at(i)))
            sprite->setDirtyRecursively(true);
    }
}

void Sprite::markRecursiveDirty()
{
    // After the first setter call, later ones return here until updateTransform clears
    // _recursiveDirty, so the subtree is walked once per change.
    if (_recursiveDirty)
        return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty())
        setDirtyRecursively(true);
}

void Sprite::setReorderChildDirtyRecursively()
{
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    // Walks up through sprite ancestors only, stopping at the batch node or at the first
    // non-sprite; an ancestor already flagged returns at once.
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite)
            break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// Transform setters: Node's behaviour, then the batch quad is marked stale.

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    markRecursiveDirty();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    markRecursiveDirty();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    markRecursiveDirty();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markRecursiveDirty();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markRecursiveDirty();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markRecursiveDirty();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markRecursiveDirty();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markRecursiveDirty();
}

void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    markRecursiveDirty();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    markRecursiveDirty();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markRecursiveDirty();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markRecursiveDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    markRecursiveDirty();
}

void Sprite::setVisible(bool visible)
{
    // Visibility matters to the batch: updateTransform collapses a hidden sprite's quad, so the
    // sprite must be recomputed.
    Node::setVisible(visible);
    markRecursiveDirty();
}

// Children

bool Sprite::joinBatch(Node* child)
{
    // Node::addChild refuses these with a log line.
    if (!child || child->getParent())
        return true;
    // A refused child makes addChild return without adding it.
    if (!_batchNode->acceptsChild(child))
        return false;
    // The cast relies on acceptsChild having admitted the child; the child joins the batch while
    // still parentless.
    _batchNode->appendChild(static_cast<Sprite*>(child));
    if (!_reorderChildDirty)
        setReorderChildDirtyRecursively();
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    if (_batchNode && !joinBatch(child))
        return;
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (_batchNode && !joinBatch(child))
        return;
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // Only a sprite that really is this sprite's child has its quad taken out of the atlas, and
    // this happens before Node detaches it.
    if (_batchNode && child && child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_batchNode) {
        for (size_t i = 0; i < _children.size(); ++i) {
            if (auto* sprite = dynamic_cast<Sprite*>(_children.at(i)))
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    // A null or foreign child goes straight to Node, which refuses it.
    if (!child || child->getParent() != this) {
        Node::reorderChild(child, localZOrder); // refuses with a log line
        return;
    }
    // Flags this chain and the batch so that the batch re-sorts its atlas order.
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->_reorderChildDirty = true;
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // Sorts only when flagged. Under a batch, the children are sorted here too, and each returns
    // early unless flagged itself.
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (_batchNode) {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// Colour

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

bool Sprite::isOpacityModifyRGB() const
{
    return _opacityModifyRGB;
}

// Truncates the premultiplied channels: colour (200, 100, 50) at opacity 128 gives factor about
// 0.502 and colour (100, 50, 25).
Color4B Sprite::quadColor() const
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const double factor = _displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    return color;
}

void Sprite::updateColor()
{
    const Color4B color = quadColor();
    // Colours the polygon's vertices: the quad itself, unless initWithPolygon replaced the
    // polygon.
    V3F_C4B_T2F* vertices = _polyInfo.triangles.verts;
    for (int32_t i = 0; vertices && i < _polyInfo.triangles.vertCount; ++i)
        vertices[i].colors = color;

    // A batched sprite without an atlas slot is marked dirty so that updateTransform writes the
    // colour later; one with a slot writes its quad at once.
    if (_batchNode) {
        if (_atlasIndex == -1)
            setDirty(true);
        else if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
    }
}

// Flip

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY)
        return;
    _flippedY = flippedY;
    // Mirrors each vertex y inside the content height: with height 80, y 17 becomes 63. Only
    // positions change here.
    V3F_C4B_T2F* vertices = _polyInfo.triangles.verts;
    for (int32_t i = 0; vertices && i < _polyInfo.triangles.vertCount; ++i)
        vertices[i].vertices.y = _contentSize.height - vertices[i].vertices.y;
    if (_textureAtlas)
        setDirty(true);
}

// Drawing

void Sprite::updateTransform()
{
    // Only dirty sprites recompute. A hidden sprite, or a sprite child of a hidden one, collapses
    // its quad to the origin and sets _shouldBeHidden for its own children.
    if (isDirty()) {
        auto* parentSprite = _parent && _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            _quad.tl.vertices = Vec3();
            _quad.bl.vertices = Vec3();
            _quad.tr.vertices = Vec3();
            _quad.br.vertices = Vec3();
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // A sprite directly under the batch (or under a non-sprite) uses its own
            // node-to-parent transform; otherwise it multiplies onto its parent's batch transform.
            // The parent must therefore be updated first, which Node::updateTransform ensures by
            // handling the children afterwards.
            if (!parentSprite)
                _transformToBatch = getNodeToParentTransform();
            else
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();

            setQuadPositionsInBatch();
        }

        // Assumes _atlasIndex is a valid slot in the atlas.
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }

    Node::updateTransform();
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Camera* camera = Camera::visitingCamera;
    Scene* scene = _director->getRunningScene();
    // Keeps the last culling result when drawing through the running scene's default camera, with
    // neither the transform nor the camera's view-projection changed; otherwise the content size
    // is tested again.
    const bool reuse = camera && scene && camera == scene->getDefaultCamera() && !(flags & FLAGS_TRANSFORM_DIRTY)
        && !camera->isViewProjectionUpdated();
    if (!reuse)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);

    if (!_insideBounds)
        return;
    // Texture name 0 when there is no texture. The polygon is submitted, so vertices from
    // initWithPolygon are drawn when set.
    _trianglesCommand.init(_globalZOrder, _texture ? _texture->getName() : 0, getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

} // namespace engine
