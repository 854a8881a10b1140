/*
 * Tests SpriteFrameCache against a GL renderer. Property-list sheets are written into a temporary
 * directory and loaded against one PNG from ninePatchPng(32), and frames are then looked up by
 * name and alias. The fixture writes the PNG and takes the cache singleton; each case builds a
 * frame map, wraps it with sheet() and writes it with writeSheet(). Cases cover the four sheet
 * formats, repeated and failed loads, removal and purging, cap insets, frames outside the texture,
 * and asynchronous loads whose answers arrive while drawUntil draws frames on the main thread.
 */
#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/engine/renderer/RendererGLFixture.h"
#include "tests/support/ExpectRect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

Value map(ValueMap entries)
{
    // Wraps a map in a Value so frames and metadata can nest inside other maps.
    return Value(std::move(entries));
}

// A sheet of the frames; a format below 0 leaves "metadata" out.
ValueMap sheet(ValueMap frames, int format)
{
    ValueMap root;
    root["frames"] = Value(std::move(frames));
    if (format >= 0)
        root["metadata"] = map({{"format", Value(format)}});
    return root;
}

class SpriteFrameCacheGL : public RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        // When the base set-up fails or skips, for example without a GL context, nothing else is
        // set up and the test body does not run.
        if (HasFatalFailure() || IsSkipped())
            return;
        _cache = SpriteFrameCache::getInstance();
        const Bytes png = ninePatchPng(32);
        // _png is the written PNG's path; tests pass it as the texture file and look the cached
        // texture up under it.
        _png = _dir.write("sheet.png", std::string(png.begin(), png.end()));
    }

    std::string writeSheet(const std::string& name, const ValueMap& root)
    {
        const std::string path = _dir.path() + name;
        // A failed write is reported, but the path is still returned.
        EXPECT_TRUE(FileUtils::getInstance()->writeValueMapToFile(root, path));
        return path;
    }

    // As after a frame: the made frames' autorelease references go.
    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Holds every sheet and the PNG of one test.
    TempDir _dir;
    std::string _png;
    SpriteFrameCache* _cache = nullptr;
};

// Every layout on one sheet each.
const ValueMap kFormat0Frames{
    {"zero", map({{"x", Value(1.0)},
                  {"y", Value(2.0)},
                  {"width", Value(10.0)},
                  {"height", Value(12.0)},
                  {"offsetX", Value(1.5)},
                  {"offsetY", Value(-2.0)},
                  {"originalWidth", Value(-40)},
                  {"originalHeight", Value(20)}})},
};
// Its keys match format 2's, but the first case shows its rotated flag is ignored.
const ValueMap kFormat1Frames{
    {"one", map({{"frame", Value("{{4,6},{8,10}}")},
                 {"offset", Value("{1,-1}")},
                 {"sourceSize", Value("{12,14}")},
                 {"rotated", Value(true)}})},
};
const ValueMap kFormat2Frames{
    {"two", map({{"frame", Value("{{4,6},{8,10}}")},
                 {"offset", Value("{1,-1}")},
                 {"sourceSize", Value("{12,14}")},
                 {"rotated", Value(true)}})},
};
// The 99 x 99 size of textureRect is ignored; only its origin is used. The two aliases are extra
// names for this frame.
const ValueMap kFormat3Frames{
    {"three", map({{"spriteSize", Value("{8,10}")},
                   {"spriteOffset", Value("{2,3}")},
                   {"spriteSourceSize", Value("{16,16}")},
                   {"textureRect", Value("{{20,22},{99,99}}")},
                   {"textureRotated", Value(true)},
                   {"aliases", Value(ValueVector{Value("hero_alias"), Value("other_alias")})}})},
};

} // namespace

TEST_F(SpriteFrameCacheGL, SheetsOfEveryFormatGiveTheirRectanglesOffsetsAndRotation)
{
    // All four sheets share one PNG, so every frame should point at the same cached texture.
    _cache->addSpriteFramesWithFile(writeSheet("f0.plist", sheet(kFormat0Frames, -1)), _png);
    _cache->addSpriteFramesWithFile(writeSheet("f1.plist", sheet(kFormat1Frames, 1)), _png);
    _cache->addSpriteFramesWithFile(writeSheet("f2.plist", sheet(kFormat2Frames, 2)), _png);
    _cache->addSpriteFramesWithFile(writeSheet("f3.plist", sheet(kFormat3Frames, 3)), _png);
    Texture2D* texture = _director->getTextureCache()->getTextureForKey(_png, false);
    ASSERT_NE(texture, nullptr);

    SpriteFrame* zero = _cache->getSpriteFrameByName("zero");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getTexture(), texture);
    expectRect(zero->getRectInPixels(), 1, 2, 10, 12);
    EXPECT_EQ(zero->getOffsetInPixels(), Vec2(1.5f, -2.0f));
    // originalWidth -40 comes out as 40: the sign is dropped.
    EXPECT_EQ(zero->getOriginalSizeInPixels(), Size(40, 20));
    EXPECT_FALSE(zero->isRotated());

    SpriteFrame* one = _cache->getSpriteFrameByName("one");
    ASSERT_NE(one, nullptr);
    expectRect(one->getRectInPixels(), 4, 6, 8, 10);
    EXPECT_EQ(one->getOffsetInPixels(), Vec2(1, -1));
    EXPECT_EQ(one->getOriginalSizeInPixels(), Size(12, 14));
    EXPECT_FALSE(one->isRotated()) << "format 1 has no rotation";

    SpriteFrame* two = _cache->getSpriteFrameByName("two");
    ASSERT_NE(two, nullptr);
    expectRect(two->getRectInPixels(), 4, 6, 8, 10);
    EXPECT_TRUE(two->isRotated());

    SpriteFrame* three = _cache->getSpriteFrameByName("three");
    ASSERT_NE(three, nullptr);
    // The origin of the texture rectangle with the sprite's size.
    expectRect(three->getRectInPixels(), 20, 22, 8, 10);
    EXPECT_EQ(three->getOffsetInPixels(), Vec2(2, 3));
    EXPECT_EQ(three->getOriginalSizeInPixels(), Size(16, 16));
    EXPECT_TRUE(three->isRotated());
}

TEST_F(SpriteFrameCacheGL, MetadataWithoutAFormatIsFormatZeroAndAnUnknownFormatAddsNothing)
{
    // A metadata map that holds only textureFileName and no format still loads as format 0.
    ValueMap noFormat = sheet(kFormat0Frames, -1);
    noFormat["metadata"] = map({{"textureFileName", Value("sheet.png")}});
    _cache->addSpriteFramesWithFile(writeSheet("noformat.plist", noFormat), _png);
    ASSERT_NE(_cache->getSpriteFrameByName("zero"), nullptr);
    expectRect(_cache->getSpriteFrameByName("zero")->getRectInPixels(), 1, 2, 10, 12);

    // Format 4 is unknown, so none of this sheet's frames are added.
    _cache->addSpriteFramesWithFile(writeSheet("f4.plist", sheet(kFormat2Frames, 4)), _png);
    EXPECT_EQ(_cache->getSpriteFrameByName("two"), nullptr);
}

TEST_F(SpriteFrameCacheGL, AFormat3AliasResolvesToItsFrame)
{
    _cache->addSpriteFramesWithFile(writeSheet("f3.plist", sheet(kFormat3Frames, 3)), _png);
    SpriteFrame* three = _cache->getSpriteFrameByName("three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(_cache->getSpriteFrameByName("hero_alias"), three);
    EXPECT_EQ(_cache->getSpriteFrameByName("other_alias"), three);
    EXPECT_EQ(_cache->getSpriteFrameByName("unknown"), nullptr);
}

TEST_F(SpriteFrameCacheGL, TheFirstSheetOfANameWinsAndASheetIsAddedOnce)
{
    // The second sheet moves "zero" to x 30 and adds "extra", so it can be seen which sheet each
    // frame came from.
    ValueMap other = kFormat0Frames;
    other["zero"].asValueMap()["x"] = Value(30.0);
    other["extra"] = kFormat0Frames.at("zero");
    const std::string first = writeSheet("first.plist", sheet(kFormat0Frames, 0));
    const std::string second = writeSheet("second.plist", sheet(other, 0));

    _cache->addSpriteFramesWithFile(first, _png);
    SpriteFrame* zero = _cache->getSpriteFrameByName("zero");
    // The first sheet's "zero" stays (x is still 1), but the second sheet's new "extra" is added.
    _cache->addSpriteFramesWithFile(second, _png);
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), zero);
    EXPECT_EQ(zero->getRectInPixels().origin.x, 1.0f);
    EXPECT_NE(_cache->getSpriteFrameByName("extra"), nullptr);

    // Added before: another texture changes nothing.
    _cache->removeSpriteFramesFromFile(second);
    // Frames are removed by the names in that sheet, so "zero" goes even though the first sheet
    // made it.
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);
    auto* otherTexture = new Texture2D;
    _cache->addSpriteFramesWithFile(first, otherTexture);
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);
    otherTexture->release();
}

TEST_F(SpriteFrameCacheGL, ASheetThatCannotBeReadIsNotRecordedAndLoadsOnRetry)
{
    // The plist is cut off after the frames key, so it cannot be read.
    const std::string path = _dir.write("late.plist", "<plist><dict><key>frames</key>");
    _cache->addSpriteFramesWithFile(path, _png);
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);

    // The same path now holds a whole sheet. Loading it works, which shows the failed read left
    // the path unrecorded.
    writeSheet("late.plist", sheet(kFormat0Frames, 0));
    _cache->addSpriteFramesWithFile(path, _png);
    EXPECT_NE(_cache->getSpriteFrameByName("zero"), nullptr);
}

TEST_F(SpriteFrameCacheGL, AMissingTextureAddsNothingAndRecordsNothing)
{
    const std::string path = writeSheet("f0.plist", sheet(kFormat0Frames, 0));
    // A missing texture fails the load without recording the sheet, so the next call with the real
    // PNG adds the frames.
    _cache->addSpriteFramesWithFile(path, _dir.path() + "missing.png");
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);
    _cache->addSpriteFramesWithFile(path, _png);
    EXPECT_NE(_cache->getSpriteFrameByName("zero"), nullptr);
}

TEST_F(SpriteFrameCacheGL, RemovingASheetDropsItsFramesButNotItsAliases)
{
    const std::string path = writeSheet("f3.plist", sheet(kFormat3Frames, 3));
    _cache->addSpriteFramesWithFile(path, _png);
    // Clearing the pool drops the autorelease reference, leaving the cache and the retain below as
    // the only holders.
    endFrame();
    SpriteFrame* three = _cache->getSpriteFrameByName("three");
    ASSERT_NE(three, nullptr);
    three->retain();

    _cache->removeSpriteFramesFromFile(path);
    // The cache's reference is gone; the count of 1 is the retain above.
    EXPECT_EQ(three->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->getSpriteFrameByName("three"), nullptr);
    // With its frame removed, the alias finds nothing.
    EXPECT_EQ(_cache->getSpriteFrameByName("hero_alias"), nullptr);
    three->release();

    // Forgotten: the sheet loads again and the alias finds the new frame.
    _cache->addSpriteFramesWithFile(path, _png);
    ASSERT_NE(_cache->getSpriteFrameByName("three"), nullptr);
    EXPECT_EQ(_cache->getSpriteFrameByName("hero_alias"), _cache->getSpriteFrameByName("three"));
}

TEST_F(SpriteFrameCacheGL, RemovingUnusedFramesKeepsHeldOnesAndLetsSheetsBeAddedAgain)
{
    ValueMap frames = kFormat0Frames;
    // "held" is a copy of "zero" under a second name.
    frames["held"] = kFormat0Frames.at("zero");
    const std::string path = writeSheet("f0.plist", sheet(frames, 0));
    _cache->addSpriteFramesWithFile(path, _png);
    endFrame();
    SpriteFrame* held = _cache->getSpriteFrameByName("held");
    ASSERT_NE(held, nullptr);
    held->retain();

    // Frames that only the cache holds are removed; "held" has the extra retain and stays.
    _cache->removeUnusedSpriteFrames();
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);
    EXPECT_EQ(_cache->getSpriteFrameByName("held"), held);

    // Only the missing frame is made again.
    _cache->addSpriteFramesWithFile(path, _png);
    EXPECT_NE(_cache->getSpriteFrameByName("zero"), nullptr);
    EXPECT_EQ(_cache->getSpriteFrameByName("held"), held);
    held->release();
}

TEST_F(SpriteFrameCacheGL, TheDirectorsPurgeDropsUnusedFramesAndItsEndTheCache)
{
    _cache->addSpriteFramesWithFile(writeSheet("f0.plist", sheet(kFormat0Frames, 0)), _png);
    // After the pool is cleared, "zero" is held only by the cache, which lets the purge drop it.
    endFrame();
    _director->purgeCachedData();
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);

    // The director's end tears the cache down: a later one starts empty.
    _cache->addSpriteFramesWithFile(writeSheet("f1.plist", sheet(kFormat1Frames, 1)), _png);
    _director->end();
    // The check asks getInstance() again instead of using _cache, because end() and the following
    // main loop tear the old instance down.
    _director->mainLoop();
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("one"), nullptr);
}

TEST_F(SpriteFrameCacheGL, NinePatchFramesGetCapInsetsOnTheSheetTexture)
{
    // An 8 x 8 frame at the origin under three names; only "button.9.png", which has a name before
    // the ".9.png" suffix, gets cap insets.
    const ValueMap frame = map({{"frame", Value("{{0,0},{8,8}}")},
                                {"offset", Value("{0,0}")},
                                {"sourceSize", Value("{8,8}")}})
                               .asValueMap();
    const ValueMap frames{{"button.9.png", Value(ValueMap(frame))}, {".9.png", Value(ValueMap(frame))},
                          {"plain.png", Value(ValueMap(frame))}};
    _cache->addSpriteFramesWithFile(writeSheet("nine.plist", sheet(frames, 1)), _png);
    Texture2D* texture = _director->getTextureCache()->getTextureForKey(_png, false);
    ASSERT_NE(texture, nullptr);

    expectRect(texture->getSpriteFrameCapInset(_cache->getSpriteFrameByName("button.9.png")), 2, 2, 3, 3);
    // A name made of the suffix alone gets empty insets, like a plain name.
    expectRect(texture->getSpriteFrameCapInset(_cache->getSpriteFrameByName(".9.png")), 0, 0, 0, 0);
    expectRect(texture->getSpriteFrameCapInset(_cache->getSpriteFrameByName("plain.png")), 0, 0, 0, 0);
}

TEST_F(SpriteFrameCacheGL, FramesOutsideTheTextureAreRefusedAndTheRestOfTheSheetLoads)
{
    const auto format0 = [](Value x, Value y, Value width, Value height) {
        return map({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
    };
    // b's x is beyond the int range, c's x + width is 2147485000 (above 2147483647), d's width is
    // NaN, negative starts at -1, and wide ends at 33. edge ends exactly at 32 and is kept.
    const ValueMap frames{
        {"b.9.png", format0(Value(3e9), Value(0.0), Value(8.0), Value(8.0))},
        {"c.9.png", format0(Value(2147483000), Value(0), Value(2000), Value(8))},
        {"d.9.png", format0(Value(0.0), Value(0.0), Value(std::nan("")), Value(8.0))},
        {"negative.png", format0(Value(-1.0), Value(0.0), Value(8.0), Value(8.0))},
        {"wide.png", format0(Value(30.0), Value(0.0), Value(3.0), Value(8.0))},
        {"good.9.png", format0(Value(0.0), Value(0.0), Value(8.0), Value(8.0))},
        {"edge.png", format0(Value(24.0), Value(24.0), Value(8.0), Value(8.0))},
    };
    // The log is captured so that each refusal can be matched to exactly one line.
    LogCapture log;
    _cache->addSpriteFramesWithFile(writeSheet("bad.plist", sheet(frames, 0)), _png);
    Texture2D* texture = _director->getTextureCache()->getTextureForKey(_png, false);
    ASSERT_NE(texture, nullptr);

    for (const char* name : {"b.9.png", "c.9.png", "d.9.png", "negative.png", "wide.png"}) {
        EXPECT_EQ(_cache->getSpriteFrameByName(name), nullptr) << name;
        int lines = 0;
        for (const std::string& line : log.lines())
            lines += line.find(name) != std::string::npos;
        EXPECT_EQ(lines, 1) << name;
    }
    ASSERT_NE(_cache->getSpriteFrameByName("good.9.png"), nullptr);
    // The refused frames do not stop the good frame from getting its cap insets.
    expectRect(texture->getSpriteFrameCapInset(_cache->getSpriteFrameByName("good.9.png")), 2, 2, 3, 3);
    EXPECT_NE(_cache->getSpriteFrameByName("edge.png"), nullptr);

    // A rotated frame lies across: 4 wide and 30 high at x = 24 fits
    // upright, not rotated.
    const ValueMap rotated{{"across", map({{"frame", Value("{{24,0},{4,30}}")}, {"rotated", Value(true)}})},
                           {"upright", map({{"frame", Value("{{24,0},{4,30}}")}, {"rotated", Value(false)}})}};
    _cache->addSpriteFramesWithFile(writeSheet("rotated.plist", sheet(rotated, 2)), _png);
    EXPECT_EQ(_cache->getSpriteFrameByName("across"), nullptr);
    EXPECT_NE(_cache->getSpriteFrameByName("upright"), nullptr);
}

TEST_F(SpriteFrameCacheGL, AnAsyncLoadCallsBackTrueOnTheMainThreadWithItsFrames)
{
    const std::string path = writeSheet("f3.plist", sheet(kFormat3Frames, 3));
    const std::thread::id mainThread = std::this_thread::get_id();
    // The marker's address goes in as user data and must come back unchanged in the callback.
    int marker = 0;
    std::vector<bool> results;
    _cache->addSpriteFramesWithFileAsync(path, _png, [&](void* userData, bool success) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_EQ(userData, &marker);
        results.push_back(success);
    }, &marker);
    // A first load does not answer before the call returns; the answer comes only while frames are
    // drawn.
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(drawUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    SpriteFrame* three = _cache->getSpriteFrameByName("three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(_cache->getSpriteFrameByName("hero_alias"), three);
    // Under the texture path as the caller gave it.
    EXPECT_EQ(three->getTexture(), _director->getTextureCache()->getTextureForKey(_png, false));

    // Loaded: the answer comes before the call returns.
    bool again = false;
    _cache->addSpriteFramesWithFileAsync(path, _png, [&](void*, bool success) { again = success; }, nullptr);
    EXPECT_TRUE(again);
}

TEST_F(SpriteFrameCacheGL, AnAsyncLoadOfFilesNotFoundCallsBackFalseAtOnce)
{
    writeSheet("f0.plist", sheet(kFormat0Frames, 0));
    // Relative names are looked up through the search paths, so "f0.plist" is found in the
    // temporary directory.
    FileUtils::getInstance()->setSearchPaths({_dir.path()});
    std::vector<bool> results;
    const auto record = [&](void*, bool success) { results.push_back(success); };
    _cache->addSpriteFramesWithFileAsync("f0.plist", "missing.png", record, nullptr);
    _cache->addSpriteFramesWithFileAsync("missing.plist", "sheet.png", record, nullptr);
    // A texture or sheet missing from the search paths fails at once: both answers are there
    // before any frame is drawn.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));

    // An absolute name is taken as given: its absence shows on the worker.
    _cache->addSpriteFramesWithFileAsync("f0.plist", _dir.path() + "absent.png", record, nullptr);
    ASSERT_TRUE(drawUntil([&] { return results.size() == 3; }));
    EXPECT_FALSE(results[2]);
    // None of the three loads added "zero".
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);
}

TEST_F(SpriteFrameCacheGL, AnAsyncLoadWhoseFilesDoNotDecodeCallsBackFalseLater)
{
    const std::string path = writeSheet("f0.plist", sheet(kFormat0Frames, 0));
    // Both junk files exist, so they pass the existence check and can only fail when decoded.
    const std::string junkPng = _dir.write("junk.png", "not an image");
    const std::string junkPlist = _dir.write("junk.plist", "not a property list");
    std::vector<bool> results;
    const auto record = [&](void*, bool success) { results.push_back(success); };
    _cache->addSpriteFramesWithFileAsync(path, junkPng, record, nullptr);
    _cache->addSpriteFramesWithFileAsync(junkPlist, _png, record, nullptr);
    // No answer has come yet: the failures show only after the worker tries to decode.
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(drawUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // The sheet paired with the junk texture added no frames.
    EXPECT_EQ(_cache->getSpriteFrameByName("zero"), nullptr);

    // Nothing was recorded: the sheet loads with a good texture.
    _cache->addSpriteFramesWithFile(path, _png);
    EXPECT_NE(_cache->getSpriteFrameByName("zero"), nullptr);
}
