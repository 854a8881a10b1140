/*
 * Checks SpriteFrame on its own, with textures created directly rather than through a GL window.
 * It covers the pixel and point values, the texture references taken by create, setTexture and
 * clone, and a frame that has no texture. Reference counts are read before and after the current
 * autorelease pool is cleared, to show which references the frames hold.
 */
#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/ExpectRect.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::expectRect;

TEST(SpriteFrame, KeepsPixelValuesAndDerivesPointsWithTheContentScaleFactor)
{
    auto* texture = new Texture2D;
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(2, 4, 64, 32), true, Vec2(3, -2), Size(70, 40));
    EXPECT_EQ(frame->getTexture(), texture);
    // Two references: the test's own and the one the frame holds.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    EXPECT_TRUE(frame->isRotated());
    expectRect(frame->getRectInPixels(), 2, 4, 64, 32);
    // The director's factor is 1: points equal pixels.
    expectRect(frame->getRect(), 2, 4, 64, 32);
    EXPECT_EQ(frame->getOffset(), Vec2(3, -2));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(3, -2));
    EXPECT_EQ(frame->getOriginalSize(), Size(70, 40));
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(70, 40));
    EXPECT_TRUE(frame->getTextureFilename().empty());

    // Clearing the pool releases the autoreleased frame, which gives back its texture reference,
    // so one is left.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

TEST(SpriteFrame, WithoutTextureOrFileNameHasNoTexture)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8));
    EXPECT_EQ(frame->getTexture(), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(SpriteFrame, SetTextureSwapsTheReferences)
{
    auto* first = new Texture2D;
    auto* second = new Texture2D;
    auto* frame = new SpriteFrame;
    frame->initWithTexture(first, Rect(0, 0, 1, 1), false, Vec2(), Size(1, 1));
    frame->setTexture(first);
    // Setting the texture the frame already holds adds no second reference: the count stays at 2,
    // the test's plus the frame's.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    frame->setTexture(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // Setting null drops the frame's hold on the second texture.
    frame->setTexture(nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    frame->release();
    first->release();
    second->release();
}

TEST(SpriteFrame, ACloneKeepsTheFileNameTheGeometryAndTheTexture)
{
    auto* texture = new Texture2D;
    auto* frame = new SpriteFrame;
    frame->initWithTextureFilename("sheets/ui.png", Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    // The texture is set after the file name, so the frame holds both.
    frame->setTexture(texture);

    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTextureFilename(), "sheets/ui.png");
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_TRUE(copy->isRotated());
    expectRect(copy->getRectInPixels(), 1, 2, 3, 4);
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(5, 6));
    EXPECT_EQ(copy->getOriginalSizeInPixels(), Size(7, 8));
    // Three references: the test, the frame and the copy. Once the pool is cleared and the frame
    // released, one is left, so the clone was autoreleased.
    EXPECT_EQ(texture->getReferenceCount(), 3u);

    PoolManager::getInstance()->getCurrentPool()->clear();
    frame->release();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}
