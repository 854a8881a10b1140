/*
 * Exercises a sprite batch node in a live GL window. It checks that many sprites draw in one call,
 * how the atlas grows, how quads are inserted or appended without a child, and how atlas places
 * follow z order at the next visit. It also covers removal, hidden nodes, which children may join,
 * the description and the blend. Each test builds its batch and sprites from the fixture's 4 x 2
 * texture, red on the left and green on the right. The batch hangs under the scene, so each drawn
 * frame visits it, and the test then reads back pixels, draw counts, GL call counts or atlas
 * indices.
 */
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/engine/2d/SpriteGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

// A plain node with no texture, handed out autoreleased, used to show that a batch and its sprites
// turn away children that are not sprites.
class BatchlessNode : public Node {
public:
    static BatchlessNode* create()
    {
        auto* node = new BatchlessNode;
        node->autorelease();
        return node;
    }
};

class SpriteBatchNodeGL : public SpriteGLTest {
protected:
    void SetUp() override
    {
        SpriteGLTest::SetUp();
        // The texture cache needs the working GL setup, so a failed or skipped base setup ends
        // here before any texture is made.
        if (HasFatalFailure() || IsSkipped())
            return;
        // 4 x 2: left half red, right half green.
        texture = rawTexture("halves", 4, 2, rgbaPixels(4, 2, [](int x, int) {
            return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        }));
        ASSERT_NE(texture, nullptr);
    }

    Sprite* sprite() { return Sprite::createWithTexture(texture); }

    // Capacity 0 is what the growth tests pass. The node is added to the scene so that each drawn
    // frame visits it.
    SpriteBatchNode* batch(int32_t capacity = SpriteBatchNode::DEFAULT_CAPACITY)
    {
        SpriteBatchNode* node = SpriteBatchNode::createWithTexture(texture, capacity);
        scene->addChild(node);
        return node;
    }

    // Returns the atlas indices in the order the sprites are given, so a test can compare them
    // with one expected vector.
    static std::vector<int32_t> indicesOf(const std::vector<Sprite*>& sprites)
    {
        std::vector<int32_t> indices;
        for (Sprite* s : sprites)
            indices.push_back(s->getAtlasIndex());
        return indices;
    }

    Texture2D* texture = nullptr;
};

// True only when all four corners sit at (0, 0, 0). Colours and texture coordinates are not looked
// at.
bool isZeroQuad(const V3F_C4B_T2F_Quad& quad)
{
    for (const V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        if (vertex->vertices.x != 0.0f || vertex->vertices.y != 0.0f || vertex->vertices.z != 0.0f)
            return false;
    }
    return true;
}

} // namespace

TEST_F(SpriteBatchNodeGL, AHundredSpritesDrawInOneCall)
{
    SpriteBatchNode* node = batch(0);
    for (int i = 0; i < 100; ++i) {
        Sprite* s = sprite();
        // A 10 x 10 grid at 6-pixel steps from 4, so every small sprite sits inside the 64 x 64
        // window: x and y run from 4 to 58.
        s->setPosition(static_cast<float>(4 + (i % 10) * 6), static_cast<float>(4 + (i / 10) * 6));
        node->addChild(s);
    }
    // One big sprite on top, to look at.
    Sprite* big = sprite();
    big->setScale(10.0f);
    big->setPosition(32.0f, 32.0f);
    // At z 1 the big sprite lies over the hundred others. Scaled by 10, its 4 x 2 picture covers x
    // 12..52 around 32: x 20 falls in the red half (12..32) and x 44 in the green half (32..52).
    node->addChild(big, 1);

    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    // 101 quads: the hundred small sprites plus the big one, all in one atlas and one draw.
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 101);
    EXPECT_EQ(at(frame, 20, 32), kRed);
    EXPECT_EQ(at(frame, 44, 32), kGreen);

    // Nothing changed: the quads are not uploaded again.
    glcall::resetCallCounts();
    fixture.drawFrame();
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferSubData), 0u);
}

TEST_F(SpriteBatchNodeGL, TheAtlasGrowsByAThirdWhenFull)
{
    SpriteBatchNode* node = batch(0);
    // A batch made with capacity 0 starts with room for 29 quads.
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i)
        node->addChild(sprite());
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 29);
    // The 30th sprite overflows 29, and the expected capacity of 40 is 30 * 4 / 3.
    node->addChild(sprite());
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 40);
    for (int i = 0; i < 10; ++i)
        node->addChild(sprite());
    // Ten more sprites fill places 31..40. The 41st grows the atlas again to 54, which is 41 * 4 /
    // 3 with the fraction dropped.
    node->addChild(sprite());
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 54);
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 41);
}

TEST_F(SpriteBatchNodeGL, AQuadInsertedBeyondTheCapacityGrowsTheAtlasOnce)
{
    SpriteBatchNode* node = batch();
    for (int i = 0; i < 10; ++i)
        node->addChild(sprite());
    Sprite* letter = sprite();
    // Retained by hand because the sprite is never added as a child: only its quad goes into the
    // atlas.
    letter->retain();
    node->insertQuadFromSprite(letter, 35);
    // Writing at index 35 past the ten quads grows the atlas in one step. The total then counts
    // every place up to the index, so it is 36.
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 36);
    EXPECT_EQ(letter->getAtlasIndex(), 35);
    EXPECT_EQ(letter->getBatchNode(), node);
    // The inserted quad does not make the sprite a descendant: only the ten children count.
    EXPECT_EQ(node->getDescendants().size(), 10u);
    // The sprite is detached from the batch before the last release.
    letter->setBatchNode(nullptr);
    letter->release();
}

TEST_F(SpriteBatchNodeGL, AppendedQuadsTakeTheNextPlacesAndGrowTheAtlasByAThird)
{
    SpriteBatchNode* node = batch(0);
    // A zeroed quad in which only tl.x changes, set to the loop index, so each place can be
    // recognised afterwards.
    V3F_C4B_T2F_Quad quad{};
    for (int i = 0; i < 30; ++i) {
        quad.tl.vertices.x = static_cast<float>(i);
        // appendQuad returns the place it used, which is 0..29 here in order.
        EXPECT_EQ(node->appendQuad(quad), i);
    }
    const TextureAtlas* atlas = node->getTextureAtlas();
    // Appending grows the atlas like adding sprites does: 30 quads from capacity 29 give 40.
    EXPECT_EQ(atlas->getCapacity(), 40);
    EXPECT_EQ(atlas->getTotalQuads(), 30);
    EXPECT_EQ(atlas->getQuads()[29].tl.vertices.x, 29.0f);
    // Appended quads register no descendants.
    EXPECT_TRUE(node->getDescendants().empty());
}

// Labels write their glyph quads without a sprite: each must be, bit for
// bit, the quad that a sprite anchored at its top-left corner gets in a
// batch for the same rect and position.
TEST_F(SpriteBatchNodeGL, TopLeftQuadInBatchIsTheQuadOfASpritePlacedThere)
{
    SpriteBatchNode* node = batch();
    // A sprite with no texture, given to the batch by hand, stands in for a glyph. Its anchor (0,
    // 1) puts its position at the top-left corner.
    Sprite* letter = Sprite::create();
    ASSERT_NE(letter, nullptr);
    letter->retain();
    letter->setAnchorPoint(Vec2(0.0f, 1.0f));
    letter->setBatchNode(node);
    const struct {
        Rect rect;
        Vec2 position;
    } cases[] = {
        {Rect(0, 0, 4, 2), Vec2(0, 0)},
        {Rect(1.5f, 0.25f, 2.5f, 1.75f), Vec2(10.3f, 20.7f)},
        {Rect(3, 1, 0.1f, 0.3f), Vec2(-7.9f, -0.1f)},
        {Rect(0.33f, 0.66f, 13.7f, 17.1f), Vec2(-0.0f, 12345.678f)},
        // Heights far below the position's scale, where y - h + h drifts.
        {Rect(2, 0, 1, 1e-3f), Vec2(0.1f, 1e-7f)},
        {Rect(0, 0.5f, 9.5f, 14.25f), Vec2(1e6f + 0.5f, -3.3e5f)},
        {Rect(0.1f, 0.2f, 0.7f, 3.3f), Vec2(33.3f, 7e4f + 0.3f)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The rect is not rotated, and its untrimmed size equals the rect's size.
        letter->setTextureRect(cases[i].rect, false, cases[i].rect.size);
        letter->setPosition(cases[i].position);
        // Each case is written at the current end of the atlas, so earlier cases stay in place.
        const int32_t index = node->getTextureAtlas()->getTotalQuads();
        node->insertQuadFromSprite(letter, index);
        const V3F_C4B_T2F_Quad& placed = node->getTextureAtlas()->getQuads()[index];
        const V3F_C4B_T2F_Quad quad = Sprite::topLeftQuadInBatch(cases[i].rect, cases[i].position, texture);
        // memcmp compares bits, so a -0.0 against 0.0 or a rounding difference of one unit in any
        // float fails the case.
        EXPECT_EQ(std::memcmp(&quad, &placed, sizeof quad), 0)
            << "case " << i << ": bottom left (" << quad.bl.vertices.x << ", " << quad.bl.vertices.y << ") against ("
            << placed.bl.vertices.x << ", " << placed.bl.vertices.y << ")";
    }
    // Detaching the sprite from the batch before the release mirrors how it was attached.
    letter->setBatchNode(nullptr);
    letter->release();
}

TEST_F(SpriteBatchNodeGL, SiblingsTakeAtlasPlacesInZOrderAtTheNextVisit)
{
    SpriteBatchNode* node = batch();
    Sprite* two = sprite();
    Sprite* zero = sprite();
    Sprite* one = sprite();
    node->addChild(two, 2);
    node->addChild(zero, 0);
    node->addChild(one, 1);
    // Before any visit, atlas places follow the order of the addChild calls, not z.
    EXPECT_EQ(indicesOf({two, zero, one}), (std::vector<int32_t>{0, 1, 2}));

    // Drawing a frame visits the batch, and the visit reorders the atlas places by z.
    fixture.drawFrame();
    EXPECT_EQ(indicesOf({two, zero, one}), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(node->getDescendants(), (std::vector<Sprite*>{zero, one, two}));
}

TEST_F(SpriteBatchNodeGL, AParentSitsAfterItsChildrenBelowZeroAndBeforeTheOthers)
{
    SpriteBatchNode* node = batch();
    Sprite* parent = sprite();
    node->addChild(parent);
    Sprite* above = sprite();
    Sprite* below = sprite();
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    // The parent's children join the batch at once, since the parent is already batched, so the
    // atlas holds three quads before any draw.
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 3);

    fixture.drawFrame();
    // After the visit, the child at z -1 comes before its parent and the child at z 1 after it.
    EXPECT_EQ(indicesOf({below, parent, above}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(node->getDescendants(), (std::vector<Sprite*>{below, parent, above}));
}

TEST_F(SpriteBatchNodeGL, RemovingASpriteClosesTheGap)
{
    SpriteBatchNode* node = batch();
    Sprite* first = sprite();
    Sprite* second = sprite();
    Sprite* third = sprite();
    for (Sprite* s : {first, second, third})
        node->addChild(s);
    // Retained so the sprite can still be inspected after removeChild with cleanup.
    first->retain();
    node->removeChild(first, true);
    // The sprites after the removed one move down one place each, leaving no empty slot.
    EXPECT_EQ(indicesOf({second, third}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(first->getBatchNode(), nullptr);
    EXPECT_EQ(first->getAtlasIndex(), -1);
    first->release();

    node->removeChild(nullptr, true); // ignored
    // A null child changes nothing: the atlas still holds two quads.
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(SpriteBatchNodeGL, RemovingAllChildrenEmptiesTheAtlasAndSpritesDrawThemselves)
{
    SpriteBatchNode* node = batch();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        Sprite* s = sprite();
        // Each sprite is retained so it outlives removeAllChildrenWithCleanup and can be
        // inspected.
        s->retain();
        sprites.push_back(s);
        node->addChild(s);
    }
    node->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(node->getDescendants().empty());
    for (Sprite* s : sprites) {
        EXPECT_EQ(s->getAtlasIndex(), -1);
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getTextureAtlas(), nullptr);
    }

    // Self-drawn again, with its own quad.
    sprites[0]->setScale(10.0f);
    sprites[0]->setPosition(32.0f, 32.0f);
    scene->addChild(sprites[0]);
    uint64_t draws = 0;
    const std::vector<uint8_t> frame = drawCounting(&draws);
    EXPECT_EQ(draws, 1u);
    EXPECT_EQ(at(frame, 20, 32), kRed);
    for (Sprite* s : sprites)
        s->release();
}

TEST_F(SpriteBatchNodeGL, AnEmptyBatchAndAnInvisibleOneFileNoCommand)
{
    SpriteBatchNode* node = batch();
    uint64_t draws = 0;
    // An empty batch files no draw command.
    drawCounting(&draws);
    EXPECT_EQ(draws, 0u);

    Sprite* two = sprite();
    Sprite* zero = sprite();
    node->addChild(two, 2);
    node->addChild(zero, 0);
    // A hidden batch is not visited, so it neither draws nor sorts. Its sprites keep their
    // insertion places 0 and 1 although their z order is 2 and 0.
    node->setVisible(false);
    drawCounting(&draws);
    EXPECT_EQ(draws, 0u);
    // Not sorted either.
    EXPECT_EQ(indicesOf({two, zero}), (std::vector<int32_t>{0, 1}));
}

TEST_F(SpriteBatchNodeGL, AnInvisibleSpriteAndItsChildrenWriteEmptyQuads)
{
    SpriteBatchNode* node = batch();
    Sprite* parent = sprite();
    parent->setPosition(20.0f, 20.0f);
    node->addChild(parent);
    Sprite* child = sprite();
    child->setPosition(5.0f, 5.0f);
    parent->addChild(child);
    // The first frame writes both quads into the atlas.
    fixture.drawFrame();
    const V3F_C4B_T2F_Quad* quads = node->getTextureAtlas()->getQuads();
    EXPECT_FALSE(isZeroQuad(quads[parent->getAtlasIndex()]));
    // The child's corners are in the batch's space: through the parent.
    EXPECT_FLOAT_EQ(quads[child->getAtlasIndex()].bl.vertices.x, 20.0f - 2.0f + 5.0f - 2.0f);

    // Hiding the parent keeps both atlas places. The next frame overwrites the parent's quad and
    // its child's quad with zero positions.
    parent->setVisible(false);
    fixture.drawFrame();
    EXPECT_TRUE(isZeroQuad(quads[parent->getAtlasIndex()]));
    EXPECT_TRUE(isZeroQuad(quads[child->getAtlasIndex()]));
}

TEST_F(SpriteBatchNodeGL, OnlySpritesOfTheBatchTextureMayJoin)
{
    SpriteBatchNode* node = batch();
    // Each refused child below logs one line: the non-sprite, the sprite on the white texture, and
    // the sprite that carries a non-sprite child.
    const size_t before = logCount();
    node->addChild(BatchlessNode::create());
    node->addChild(Sprite::create());
    Sprite* withStranger = sprite();
    withStranger->addChild(BatchlessNode::create());
    node->addChild(withStranger);
    EXPECT_EQ(logCount() - before, 3u);
    // None of the three joined, so the batch has no children and no quads.
    EXPECT_TRUE(node->getChildren().empty());
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 0);

    // A batched sprite refuses the same.
    Sprite* member = sprite();
    node->addChild(member);
    // A sprite already in the batch also turns away a sprite of another texture.
    member->addChild(Sprite::create());
    EXPECT_TRUE(member->getChildren().empty());
    Sprite* child = sprite();
    // A child of the same texture is accepted and joins the batch through its parent, giving two
    // quads.
    member->addChild(child);
    EXPECT_EQ(child->getBatchNode(), node);
    EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(SpriteBatchNodeGL, DescribesItselfAndPicksTheBlendOfItsTexture)
{
    SpriteBatchNode* node = batch();
    node->setTag(4);
    // The description shows only the class name and the tag.
    EXPECT_EQ(node->getDescription(), "<SpriteBatchNode | tag = 4>");
    // A raw image is not premultiplied.
    EXPECT_EQ(node->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(node->getTexture(), texture);
}
