/*
 * Checks Sprite in a 64 x 64 GL window. Pictures are written as PNG files or made as raw textures,
 * drawn scaled by 10 around the window centre and read back pixel by pixel. The tests also cover
 * flips, trimmed, rotated and named frames, texture coordinates, premultiplied opacity, culling of
 * sprites outside the window, and polygon sprites. OpenSprite lets a test call one init method
 * itself on an autoreleased, uninitialised sprite. expectTex and expectXY compare one vertex's
 * texture coordinates or position against expected floats.
 */
#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "tests/engine/2d/SpriteGLFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::testing;

namespace {

// An autoreleased sprite before any initialiser, so a test can pick one.
class OpenSprite : public Sprite {
public:
    static OpenSprite* make()
    {
        auto* sprite = new OpenSprite;
        sprite->autorelease();
        return sprite;
    }
};

class SpriteGL : public SpriteGLTest {
protected:
    // A 4 x 2 picture: the left half red, the right half green.
    std::string twoColourPng()
    {
        // The file name is fixed, so a test calling this twice overwrites the same file in its
        // directory.
        return pngFile(dir, "halves.png", 4, 2, rgbaPixels(4, 2, [](int x, int) {
            return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        }));
    }

    // A 4 x 4 picture: the top half red, the bottom half blue.
    std::string topBottomPng()
    {
        return pngFile(dir, "rows.png", 4, 4, rgbaPixels(4, 4, [](int, int y) {
            return y < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
        }));
    }

    Texture2D* plainTexture(const std::string& key, int width, int height)
    {
        return rawTexture(key, width, height,
                          rgbaPixels(width, height, [](int, int) { return Rgba{255, 255, 255, 255}; }));
    }
};

void expectTex(const V3F_C4B_T2F& vertex, float u, float v)
{
    EXPECT_FLOAT_EQ(vertex.texCoords.u, u);
    EXPECT_FLOAT_EQ(vertex.texCoords.v, v);
}

void expectXY(const V3F_C4B_T2F& vertex, float x, float y)
{
    EXPECT_FLOAT_EQ(vertex.vertices.x, x);
    EXPECT_FLOAT_EQ(vertex.vertices.y, y);
}

} // namespace

TEST_F(SpriteGL, ATwoColourPictureShowsItsHalvesAtItsPositionInOneDraw)
{
    Sprite* sprite = Sprite::create(twoColourPng());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
    // 40 x 20 pixels around (32, 32): x 12..52, y 22..42.
    sprite->setScale(10.0f);
    sprite->setPosition(32.0f, 32.0f);
    scene->addChild(sprite);

    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    // One sprite is drawn with one call.
    EXPECT_EQ(draws, 1u);
    // x 16 lies in the red half (12..32) and x 48 in the green half (32..52). Points at x 8 or y
    // 46 fall outside 12..52 and 22..42, so they show the black clear colour.
    EXPECT_EQ(at(frame, 16, 32), kRed);
    EXPECT_EQ(at(frame, 26, 25), kRed);
    EXPECT_EQ(at(frame, 38, 39), kGreen);
    EXPECT_EQ(at(frame, 48, 32), kGreen);
    EXPECT_EQ(at(frame, 8, 32), kBlack);
    EXPECT_EQ(at(frame, 32, 46), kBlack);
}

TEST_F(SpriteGL, FlippedInYTheTopAndBottomSwap)
{
    Sprite* sprite = Sprite::create(topBottomPng());
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(10.0f); // 40 x 40 around the centre: 12..52
    sprite->setPosition(32.0f, 32.0f);
    scene->addChild(sprite);

    std::vector<uint8_t> frame = fixture.drawFrame();
    // y 46 is above the centre and reads red: the picture's top rows are drawn at the top of the
    // frame.
    EXPECT_EQ(at(frame, 32, 46), kRed);
    EXPECT_EQ(at(frame, 32, 18), kBlue);

    sprite->setFlippedY(true);
    frame = fixture.drawFrame();
    EXPECT_EQ(at(frame, 32, 46), kBlue);
    EXPECT_EQ(at(frame, 32, 18), kRed);

    // A new rectangle keeps the picture flipped (through the coordinates now).
    sprite->setTextureRect(Rect(0, 0, 4, 4));
    frame = fixture.drawFrame();
    EXPECT_EQ(at(frame, 32, 46), kBlue);
    EXPECT_EQ(at(frame, 32, 18), kRed);
}

TEST_F(SpriteGL, FlippingTwiceFlipsOnce)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture("plain", 8, 4));
    ASSERT_NE(sprite, nullptr);
    // An 8 x 4 quad runs from (0, 0) to (8, 4), so before any flip the top-left corner is (0, 4).
    expectXY(sprite->getQuad().tl, 0, 4);
    sprite->setFlippedY(true);
    // Setting the flag twice leaves it set, not toggled back, so the corners swap only once.
    sprite->setFlippedY(true);
    EXPECT_TRUE(sprite->isFlippedY());
    expectXY(sprite->getQuad().tl, 0, 0);
    expectXY(sprite->getQuad().bl, 0, 4);
    sprite->setFlippedY(false);
    expectXY(sprite->getQuad().tl, 0, 4);
}

TEST_F(SpriteGL, WithoutATextureASpriteIsWhiteAndEmptyAndSharesOneTexture)
{
    Sprite* first = Sprite::create();
    Sprite* second = Sprite::createWithTexture(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both sprites use one cached 2 x 2 texture stored under WHITE_TEXTURE_KEY.
    Texture2D* white = director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY, false);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->getTexture(), white);
    EXPECT_EQ(second->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    EXPECT_EQ(first->getContentSize(), Size(0, 0));
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(first->getQuad().tl.colors, Color4B(255, 255, 255, 255));
    // Straight alpha.
    EXPECT_EQ(first->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(SpriteGL, FactoriesFailWithoutAPictureOrAFrame)
{
    // A missing picture file and a null frame both make the factory return null.
    EXPECT_EQ(Sprite::create(dir.path() + "missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    // A missing file for setTexture: white and empty.
    Sprite* sprite = Sprite::create(twoColourPng());
    // A missing file for setTexture falls back to the white texture with a zero-sized rect, and
    // the sprite itself survives.
    sprite->setTexture(dir.path() + "missing.png");
    EXPECT_EQ(sprite->getTexture(), director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY, false));
    EXPECT_EQ(sprite->getTextureRect().size, Size(0, 0));
}

TEST_F(SpriteGL, ATrimmedFramePlacesItsRectangleByItsOffsetFlippedInY)
{
    Texture2D* texture = plainTexture("sheet", 32, 32);
    // A 10 x 10 rect trimmed from a 20 x 20 original: x = (20 - 10) / 2 + 3 = 8 and y = (20 - 10)
    // / 2 - 2 = 3, so bl is (8, 3) and tr is (18, 13).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(4, 4, 10, 10), false, Vec2(3, -2), Size(20, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(8, 3));
    expectXY(sprite->getQuad().bl, 8, 3);
    expectXY(sprite->getQuad().tr, 18, 13);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    sprite->setFlippedY(true);
    // With flippedY set, reapplying the frame negates the y offset: 5 + 2 = 7.
    sprite->setSpriteFrame(frame);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(8, 7));
}

TEST_F(SpriteGL, ARotatedFrameMapsItsTextureCoordinatesAcrossTheAxes)
{
    Texture2D* texture = plainTexture("wide", 64, 32);
    // A rotated 16 x 8 frame spans 8 x 16 pixels of the 64 x 32 texture. So u runs 0..8/64 = 0.125
    // and v runs 0..16/32 = 0.5, and each corner takes its coordinate from across the axes.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 16, 8), true, Vec2(), Size(16, 8));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    expectTex(quad.tl, 0.125f, 0.0f);
    expectTex(quad.bl, 0.0f, 0.0f);
    expectTex(quad.tr, 0.125f, 0.5f);
    expectTex(quad.br, 0.0f, 0.5f);
    // The quad keeps the frame's unrotated size.
    expectXY(quad.tr, 16, 8);
}

TEST_F(SpriteGL, AnUnrotatedRectangleMapsToItsEdgesAndFlippedYSwapsTopAndBottom)
{
    Texture2D* texture = plainTexture("wide", 64, 32);
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Rect (16, 8, 32, 16) of a 64 x 64... of a 64 x 32 texture gives u from 16/64 = 0.25 to 48/64
    // = 0.75, and v from 8/32 = 0.25 to 24/32 = 0.75.
    sprite->setTextureRect(Rect(16, 8, 32, 16));
    expectTex(sprite->getQuad().tl, 0.25f, 0.25f);
    expectTex(sprite->getQuad().br, 0.75f, 0.75f);
    sprite->setFlippedY(true);
    // Reapplying the rect after the flip swaps the v values of the top and bottom corners.
    sprite->setTextureRect(Rect(16, 8, 32, 16));
    expectTex(sprite->getQuad().tl, 0.25f, 0.75f);
    expectTex(sprite->getQuad().br, 0.75f, 0.25f);
}

TEST_F(SpriteGL, OpacityPremultipliesColoursOfPremultipliedTexturesOnly)
{
    Sprite* premultiplied = Sprite::create(twoColourPng());
    ASSERT_NE(premultiplied, nullptr);
    // The picture loaded from a PNG is premultiplied, so the blend takes the source as it is
    // (GL_ONE).
    EXPECT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
    premultiplied->setOpacity(128);
    // With premultiplied alpha, opacity 128 also scales the white colour channels: 255 * 128 / 255
    // = 128.
    EXPECT_EQ(premultiplied->getQuad().tl.colors, Color4B(128, 128, 128, 128));
    EXPECT_EQ(premultiplied->getQuad().br.colors, Color4B(128, 128, 128, 128));

    Sprite* straight = Sprite::createWithTexture(plainTexture("plain", 2, 2));
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    straight->setOpacity(128);
    EXPECT_EQ(straight->getQuad().tl.colors, Color4B(255, 255, 255, 128));
    // Turning opacity-modify-RGB on recomputes the quad's colours at once, with no other setter
    // needed.
    straight->setOpacityModifyRGB(true);
    EXPECT_EQ(straight->getQuad().tl.colors, Color4B(128, 128, 128, 128));
}

TEST_F(SpriteGL, DescribesItselfWithItsTagAndTextureName)
{
    Texture2D* texture = plainTexture("plain", 2, 2);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setTag(7);
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = 7, TextureID = " + std::to_string(texture->getName()) + ">");
}

TEST_F(SpriteGL, AFrameIsDisplayedWhenItsRectangleMatchesWithinTheFloatEpsilon)
{
    Texture2D* texture = plainTexture("sheet", 32, 32);
    OpenSprite* sprite = OpenSprite::make();
    sprite->initWithTexture(texture, Rect(0, 0, 8, 8));
    const auto frameAt = [texture](float x) {
        return SpriteFrame::createWithTexture(texture, Rect(x, 0, 8, 8), false, Vec2(), Size(8, 8));
    };
    EXPECT_TRUE(sprite->isFrameDisplayed(frameAt(0.0f)));
    // An x of 1e-8 is within the float epsilon of 0 and counts as the same rect, while 1e-3 does
    // not.
    EXPECT_TRUE(sprite->isFrameDisplayed(frameAt(1e-8f)));
    EXPECT_FALSE(sprite->isFrameDisplayed(frameAt(1e-3f)));
    SpriteFrame* otherTexture =
        SpriteFrame::createWithTexture(plainTexture("other", 32, 32), Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8));
    // The same rect on another texture is not the displayed frame.
    EXPECT_FALSE(sprite->isFrameDisplayed(otherTexture));
}

TEST_F(SpriteGL, WithoutAStoredFrameTheSpriteDescribesItsRectangleAsANewFrame)
{
    Texture2D* texture = plainTexture("sheet", 32, 32);
    OpenSprite* sprite = OpenSprite::make();
    // The third argument marks the rect as rotated, and the built frame carries that on.
    sprite->initWithTexture(texture, Rect(2, 4, 8, 6), true);
    SpriteFrame* frame = sprite->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture(), texture);
    EXPECT_EQ(frame->getRectInPixels().origin, Vec2(2, 4));
    EXPECT_EQ(frame->getRectInPixels().size, Size(8, 6));
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(8, 6));
    // Each call builds a fresh frame from the rect, so two calls return different objects.
    EXPECT_NE(sprite->getSpriteFrame(), frame) << "not stored";
}

TEST_F(SpriteGL, UnknownFramesAndAnimationFramesChangeNothing)
{
    Texture2D* texture = plainTexture("sheet", 32, 32);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    const size_t before = logCount();

    // Each of the five calls that follow logs one line and leaves the frame alone: a null frame,
    // an unknown name, an unknown animation, and indices 1 and -1 in an animation with one frame.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite->setSpriteFrame("no such frame");
    sprite->setDisplayFrameWithAnimationName("no such animation", 0);
    Animation* walk = Animation::create();
    SpriteFrame* second = SpriteFrame::createWithTexture(texture, Rect(8, 0, 8, 8), false, Vec2(), Size(8, 8));
    walk->addSpriteFrame(second);
    AnimationCache::getInstance()->addAnimation(walk, "walk");
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    EXPECT_EQ(logCount() - before, 5u);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);

    OpenSprite* unnamed = OpenSprite::make();
    // Both initialisers report failure with false when there is no frame to use.
    EXPECT_FALSE(unnamed->initWithSpriteFrameName("no such frame"));
    EXPECT_FALSE(unnamed->initWithSpriteFrame(nullptr));

    // Index 0 is valid, so the animation's frame is shown and the rect moves to origin (8, 0).
    sprite->setDisplayFrameWithAnimationName("walk", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), second);
    EXPECT_EQ(sprite->getTextureRect().origin, Vec2(8, 0));
}

TEST_F(SpriteGL, FramesAreFoundByNameInTheSpriteFrameCache)
{
    const std::string png = twoColourPng();
    ValueMap frames;
    ValueMap right;
    // The right 2 x 2 half of the 4 x 2 picture, with no offset and no trim.
    right["frame"] = Value("{{2,0},{2,2}}");
    right["offset"] = Value("{0,0}");
    right["sourceSize"] = Value("{2,2}");
    frames["right"] = Value(std::move(right));
    ValueMap root;
    root["frames"] = Value(std::move(frames));
    ValueMap metadata;
    metadata["format"] = Value(1);
    root["metadata"] = Value(std::move(metadata));
    const std::string plist = dir.path() + "halves.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(root, plist));
    // The png argument names the texture that the plist's frames cut from.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, png);

    OpenSprite* sprite = OpenSprite::make();
    // The 2 x 2 green frame, scaled by 10, covers x and y 22..42, so x 18 lies outside it and
    // reads black.
    ASSERT_TRUE(sprite->initWithSpriteFrameName("right"));
    sprite->setScale(10.0f);
    sprite->setPosition(32.0f, 32.0f);
    scene->addChild(sprite);
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(at(frame, 32, 32), kGreen);
    EXPECT_EQ(at(frame, 27, 36), kGreen);
    EXPECT_EQ(at(frame, 18, 32), kBlack);
}

TEST_F(SpriteGL, ASpriteOutsideTheWindowFilesNoCommand)
{
    Sprite* sprite = Sprite::create(twoColourPng());
    // At (500, 500) the sprite lies outside the 64 x 64 window, so it files no draw.
    sprite->setPosition(500.0f, 500.0f);
    scene->addChild(sprite);
    uint64_t draws = 0;
    drawCounting(&draws);
    EXPECT_EQ(draws, 0u);

    // Moved in: the transform changed, so the test runs again.
    sprite->setPosition(32.0f, 32.0f);
    drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    // The third frame, with no change to the transform, still draws the sprite once.
    drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
}

TEST_F(SpriteGL, APolygonIsCopiedAndDrawnInsteadOfTheQuad)
{
    const std::string png = twoColourPng();
    // One triangle covering the lower-left half of the 4 x 2 content. Its u values run from 0 to
    // 0.25, the red left quarter of the picture.
    V3F_C4B_T2F vertices[3] = {
        {Vec3(0, 0, 0), Color4B(255, 255, 255, 255), Tex2F(0, 1)},
        {Vec3(4, 0, 0), Color4B(255, 255, 255, 255), Tex2F(0.25f, 1)},
        {Vec3(0, 2, 0), Color4B(255, 255, 255, 255), Tex2F(0, 0)},
    };
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo info;
    // The source does not own its vertices, yet the sprite's copy owns new ones.
    info.isVertsOwner = false;
    info.filename = png;
    info.rect = Rect(0, 0, 4, 2);
    info.triangles = {vertices, indices, 3, 3};

    OpenSprite* sprite = OpenSprite::make();
    ASSERT_TRUE(sprite->initWithPolygon(info));
    const PolygonInfo& copy = sprite->getPolygonInfo();
    EXPECT_TRUE(copy.isVertsOwner);
    EXPECT_NE(copy.triangles.verts, vertices);
    EXPECT_EQ(copy.triangles.vertCount, 3);
    EXPECT_EQ(copy.triangles.indexCount, 3);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));

    // The lower-left triangle only, in red.
    sprite->setScale(10.0f);
    sprite->setPosition(32.0f, 32.0f);
    scene->addChild(sprite);
    const std::vector<uint8_t> frame = fixture.drawFrame();
    // Scaled by 10, content x 0..4 maps to 12..52 and y 0..2 to 22..42. Pixel (14, 24) is content
    // (0.2, 0.2), inside the triangle. Pixel (50, 40) is (3.8, 1.8), and since 3.8/4 + 1.8/2 > 1
    // it lies outside, so it reads black.
    EXPECT_EQ(at(frame, 14, 24), kRed);
    EXPECT_EQ(at(frame, 50, 40), kBlack);
}
