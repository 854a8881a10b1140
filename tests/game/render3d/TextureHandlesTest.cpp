/*
 * Checks the table that gives textures integer ids between kFirstTextureHandle and
 * kLastTextureHandle, where each id holds one reference on its texture until it is released. Every
 * test builds a Textures fixture, whose destructor empties the table before dropping its own
 * references.
 */
#include "game/render3d/TextureHandles.h"

#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Textures without GL storage: the table only counts references.
struct Textures {
    engine::Texture2D* a = new engine::Texture2D;
    engine::Texture2D* b = new engine::Texture2D;
    ~Textures()
    {
        // Emptying the table first leaves each texture with only the fixture's reference, so the
        // releases below drop the last one.
        TextureHandlesReleaseAll();
        a->release();
        b->release();
    }
};

TEST(TextureHandles, IdsLieAboveTheMaterialsAndHoldAReference)
{
    Textures t;
    EXPECT_EQ(TextureHandleOf(nullptr), 0);
    const int32_t a = TextureHandleOf(t.a);
    const int32_t b = TextureHandleOf(t.b);
    EXPECT_GE(a, kFirstTextureHandle);
    EXPECT_LE(b, kLastTextureHandle);
    EXPECT_NE(a, b);
    EXPECT_EQ(TextureHandleOf(t.a), a);
    // One reference is the fixture's and one is the table's: asking again for the same texture
    // returned its id and added none.
    EXPECT_EQ(t.a->getReferenceCount(), 2u);
    EXPECT_EQ(TextureFromHandle(a), t.a);
    EXPECT_EQ(TextureFromHandle(b), t.b);
    // None of these names a texture, not even the negation of a live id.
    for (int32_t nothing : {0, 1, 3071, -a, 65536})
        EXPECT_EQ(TextureFromHandle(nothing), nullptr) << nothing;
}

TEST(TextureHandles, AReleasedIdNamesNothingAndIsNotHandedOutAgainAtOnce)
{
    Textures t;
    const int32_t a = TextureHandleOf(t.a);
    TextureHandleRelease(t.a);
    EXPECT_EQ(TextureFromHandle(a), nullptr);
    EXPECT_EQ(t.a->getReferenceCount(), 1u);
    EXPECT_NE(TextureHandleOf(t.b), a);
    // A freed id is not reused at once, even for the same texture, because ids come from a counter
    // that moves on.
    EXPECT_NE(TextureHandleOf(t.a), a);

    TextureHandlesReleaseAll();
    EXPECT_EQ(t.a->getReferenceCount(), 1u);
    EXPECT_EQ(t.b->getReferenceCount(), 1u);
}

TEST(TextureHandles, IdsWrapRoundTheRange)
{
    Textures t;
    std::set<int32_t> seen;
    // Each round gives a texture an id and takes it back, so the table stays
    // small while the counter goes once round the range and more.
    const int rounds = kLastTextureHandle - kFirstTextureHandle + 10;
    for (int i = 0; i < rounds; ++i) {
        const int32_t id = TextureHandleOf(t.a);
        ASSERT_GE(id, kFirstTextureHandle);
        ASSERT_LE(id, kLastTextureHandle);
        seen.insert(id);
        TextureHandleRelease(t.a);
    }
    // The loop runs for the range size plus 10 rounds, so the counter passes the end and starts
    // again; every id in the range was handed out at least once.
    EXPECT_EQ(static_cast<int>(seen.size()), kLastTextureHandle - kFirstTextureHandle + 1);
}

} // namespace
