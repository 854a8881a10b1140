/*
 * Exercises the skin cache's bookkeeping with entries that have no GL buffers. Hooks feed the
 * cache a game clock the test sets and capture the debug line each sweep writes. Entries are found
 * by part key, animation key and vertex count. Inserts beyond the capacity are refused, and sweeps
 * drop entries left unused for too long. TearDown frees every entry and clears the hooks so that
 * the next test starts empty.
 */
#include "game/render3d/SkinCache.h"
#include "game/render3d/ToolkitClientHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Entries without GL buffers: the bookkeeping alone.
class SkinCacheBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ToolkitClientHooks hooks;
        // The lambdas capture this, so a test moves time or reads the last line through the
        // fixture's fields.
        hooks.gameClock = [this] { return clock; };
        hooks.setDebugLine = [this](int line, const std::string& text) {
            lineNumber = line;
            lastLine = text;
        };
        SetToolkitClientHooks(hooks);
    }

    void TearDown() override
    {
        SkinCacheFreeAll();
        SetToolkitClientHooks({});
    }

    int32_t clock = 0;
    int lineNumber = 0;
    std::string lastLine;
};

TEST_F(SkinCacheBooks, HitsNeedTheSameKeysAndVertexCount)
{
    // The keys are the part key, the animation key and the vertex count; the part keys here are
    // shifted left by 8.
    ASSERT_NE(SkinCacheInsert(1 << 8, 3, 10), nullptr);
    EXPECT_EQ(SkinCacheFind(1 << 8, 3, 11), nullptr);
    EXPECT_EQ(SkinCacheFind(1 << 8, 4, 10), nullptr);
    EXPECT_EQ(SkinCacheFind(2 << 8, 3, 10), nullptr);
    clock = 500;
    const SkinCacheEntry* hit = SkinCacheFind(1 << 8, 3, 10);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->lastUse, 500);
    // Only the successful find counts as a use; the three misses do not.
    EXPECT_EQ(GetSkinCacheStatistics().usesSinceSweep, 1);

    // Another size under the same keys takes the entry's place.
    ASSERT_NE(SkinCacheInsert(1 << 8, 3, 20), nullptr);
    EXPECT_EQ(GetSkinCacheStatistics().entries, 1);
    // 20 vertices at 12 bytes each; the 10-vertex entry no longer counts.
    EXPECT_EQ(GetSkinCacheStatistics().bytes, 20 * 12);
}

TEST_F(SkinCacheBooks, InsertsBeyondSixtyFourMebibytesAreRefused)
{
    // 85 sub-meshes of 65,535 vertices fit, the 86th does not.
    int inserted = 0;
    // Each 65,535-vertex entry takes 786,420 bytes at 12 per vertex. Eighty-five of them make
    // 66,845,700 bytes, under the 67,108,864 of 64 MiB; an 86th would reach 67,632,120.
    while (SkinCacheInsert(static_cast<int64_t>(inserted + 1) << 8, 1, 65535))
        ++inserted;
    EXPECT_EQ(inserted, 85);
    EXPECT_LE(GetSkinCacheStatistics().bytes, kSkinCacheCapacityBytes);
    // 12,000 bytes still fit in the 263,164 left over.
    EXPECT_NE(SkinCacheInsert(1000 << 8, 1, 1000), nullptr);
}

TEST_F(SkinCacheBooks, SweepsRunOncePerSecondOfGameClockAndWriteDebugLineEight)
{
    SkinCacheSweep();
    EXPECT_TRUE(lastLine.empty());
    SkinCacheInsert(1 << 8, 1, 100);
    SkinCacheInsert(2 << 8, 1, 100);
    clock = 1000;
    SkinCacheSweep();
    EXPECT_TRUE(lastLine.empty());
    clock = 1001;
    SkinCacheFind(1 << 8, 1, 100);
    SkinCacheSweep();
    EXPECT_EQ(lineNumber, 8);
    // SIZE counts entries, and USE counts the finds since the last sweep.
    EXPECT_EQ(lastLine, "SIZE:   2  USE:   1 MemG:0.00");

    // The first entry was last used at 1001, the second at 0: each goes
    // once it has been unused for more than 29,999 ms.
    clock = 29999;
    SkinCacheSweep();
    EXPECT_EQ(lastLine, "SIZE:   2  USE:   0 MemG:0.00");
    clock = 31000;
    SkinCacheSweep();
    // At 31000 the second entry, last used at 0, goes. The first has been unused for 29,999 ms and
    // stays until 32001.
    EXPECT_EQ(lastLine, "SIZE:   1  USE:   0 MemG:0.00");
    clock = 32001;
    SkinCacheSweep();
    EXPECT_EQ(lastLine, "SIZE:   0  USE:   0 MemG:0.00");
    EXPECT_EQ(GetSkinCacheStatistics().bytes, 0);
}

} // namespace
