/*
 * Exercises the texture cache against a live GL renderer fixture: loads by path, lookups by key,
 * adding decoded images, asynchronous loads whose results are handed back on the main thread as
 * frames are drawn, removal and reference counts, nine-patch insets, the debug report, and the
 * director's purge and restart. SetUp installs a recording file utility as the shared FileUtils
 * instance, so tests can count whole-file reads and see which thread made each one. Each test gets
 * a fresh temporary directory holding a 4 x 2 red PNG whose full path is kept in _png.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtilsPosix.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/engine/renderer/RendererGLFixture.h"
#include "tests/support/TempDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

// The file utilities with a record of every whole-file read and the thread
// that made it.
class RecordingFileUtils : public FileUtilsPosix {
public:
    // Replaces the process-wide FileUtils singleton: the old instance is destroyed first, and the
    // new one is initialised before it is stored in s_sharedFileUtils, so FileUtils::getInstance()
    // only ever returns it ready. The caller keeps just a pointer to the instance now held in the
    // singleton slot.
    static RecordingFileUtils* install()
    {
        FileUtils::destroyInstance();
        auto* files = new RecordingFileUtils;
        files->init();
        s_sharedFileUtils = files;
        return files;
    }

    // The read is recorded before delegating, so reads that then fail are counted too; the lock
    // covers only the push, so a read on the loader thread does not wait on the test thread.
    Data getDataFromFile(const std::string& filename) override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _reads.push_back({filename, std::this_thread::get_id()});
        }
        return FileUtilsPosix::getDataFromFile(filename);
    }

    struct Read {
        std::string path;
        std::thread::id thread;
    };
    // Returns a copy made under the lock, so the caller can iterate it while the loader thread
    // keeps appending.
    std::vector<Read> reads()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _reads;
    }

private:
    // Guards _reads, which both the loader thread and the test thread touch.
    std::mutex _mutex;
    std::vector<Read> _reads;
};

// A w x h RGBA PNG of one colour, with optional opaque nine-patch marks.
Bytes rgbaPng(int width, int height, const std::vector<unsigned char>& rgba)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Every pixel gets the same four bytes in one flat buffer, e.g. 4 x 2 gives 8 copies, 32 bytes
    // in all.
    for (int i = 0; i < width * height; ++i)
        spec.rows.insert(spec.rows.end(), rgba.begin(), rgba.end());
    return makePng(spec);
}

std::string asString(const Bytes& bytes)
{
    // The range constructor copies by length, so zero bytes inside the PNG survive on their way to
    // TempDir::write.
    return std::string(bytes.begin(), bytes.end());
}

class TextureCacheGL : public RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        // After a fatal failure or a skip in the base fixture, _files and _cache stay null; gtest
        // does not run the test body in either case.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Installed before any load, so the first recorded read is the test's own.
        _files = RecordingFileUtils::install();
        _cache = _director->getTextureCache();
        ASSERT_NE(_cache, nullptr);
        _png = _dir.write("red.png", asString(rgbaPng(4, 2, {255, 0, 0, 255})));
    }

    TempDir _dir;
    std::string _png;
    RecordingFileUtils* _files = nullptr;
    TextureCache* _cache = nullptr;
};

} // namespace

// A load by path reads the file once, leaves the cache as the only owner and records the full
// path; asking again is a cache hit with no new read. Empty, missing and undecodable paths all
// give null and add no entry, so the count stays at one.
TEST_F(TextureCacheGL, AddImageLoadsOnceUnderTheFullPath)
{
    Texture2D* texture = _cache->addImage(_png);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    // One reference, the cache's: unlike adding a decoded image, loading by path leaves nothing in
    // the autorelease pool.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->getTextureFilePath(texture), _png);
    ASSERT_EQ(_files->reads().size(), 1u);

    EXPECT_EQ(_cache->addImage(_png), texture);
    EXPECT_EQ(_files->reads().size(), 1u);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    EXPECT_EQ(_cache->addImage(""), nullptr);
    EXPECT_EQ(_cache->addImage(_dir.path() + "missing.png"), nullptr);
    EXPECT_EQ(_cache->addImage(_dir.write("junk.png", "not an image at all")), nullptr);
    EXPECT_EQ(_cache->getTextures().size(), 1u);
}

// With a search path set, "red.png" is cached under its resolved full path. A lookup with false
// takes the key as given and misses, with true it resolves it first and hits.
TEST_F(TextureCacheGL, KeysAreTriedAsFullPathsOnlyWhenAsked)
{
    FileUtils::getInstance()->setSearchPaths({_dir.path()});
    Texture2D* texture = _cache->addImage("red.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(_cache->getTextureForKey("red.png", false), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("red.png", true), texture);
    EXPECT_EQ(_cache->getTextureForKey(_png, false), texture);

    // The entry goes although only the short name was given, so removal resolves its key.
    _cache->removeTextureForKey("red.png");
    EXPECT_EQ(_cache->getTextureForKey(_png, false), nullptr);
    EXPECT_TRUE(_cache->getTextures().empty());
}

// With an explicit key the image is uploaded under that key with mipmaps requested. The texture is
// held by the cache and also autoreleased, so clearing the current pool takes its count from 2 to
// 1. A later null image with the same key returns the cached texture, and the image ends with only
// the ImageRef's reference, so the cache kept none.
TEST_F(TextureCacheGL, AddingADecodedImageCachesItUnderTheKey)
{
    ImageRef image;
    const std::vector<unsigned char> pixels(8 * 8 * 4, 90);
    ASSERT_TRUE(image.image->initWithRawData(pixels.data(), 8, 8));

    Texture2D* texture = _cache->addImage(image.image, "ui/eight", true);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipmaps());
    // The cache's reference and the autorelease pool's.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->addImage(nullptr, "ui/eight"), texture);
    EXPECT_EQ(image.image->getReferenceCount(), 1u);
}

TEST_F(TextureCacheGL, AnImageThatCannotBecomeATextureIsNotCached)
{
    ImageRef image;
    const std::vector<unsigned char> pixels(8 * 8 * 4, 90);
    ASSERT_TRUE(image.image->initWithRawData(pixels.data(), 8, 8));
    // A maximum of 3 makes both the 8 x 8 image and the 4 x 2 PNG too large to become textures.
    Configuration::getInstance()->setValue("gl.max_texture_size", Value(3));

    EXPECT_EQ(_cache->addImage(image.image, "too/large", false), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("too/large", false), nullptr);
    EXPECT_TRUE(_cache->getTextures().empty());
    EXPECT_EQ(_cache->addImage(_png), nullptr);
    EXPECT_TRUE(_cache->getTextures().empty());
}

// Two requests for one path each get a callback on the main thread, in the order they were made,
// with the same texture and a single cache entry; neither callback runs inside addImageAsync.
TEST_F(TextureCacheGL, TwoAsyncRequestsShareOneTextureInRequestOrder)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, Texture2D*>> delivered;
    _cache->addImageAsync(_png, [&](Texture2D* texture) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        delivered.push_back({1, texture});
    });
    _cache->addImageAsync(_png, [&](Texture2D* texture) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        delivered.push_back({2, texture});
    });
    EXPECT_TRUE(delivered.empty());

    // Delivery happens only as frames are drawn.
    ASSERT_TRUE(drawUntil([&] { return delivered.size() == 2; }));
    ASSERT_NE(delivered[0].second, nullptr);
    EXPECT_EQ(delivered[0].first, 1);
    EXPECT_EQ(delivered[1].first, 2);
    EXPECT_EQ(delivered[1].second, delivered[0].second);
    EXPECT_EQ(_cache->getTextures().size(), 1u);
    EXPECT_EQ(_cache->getTextureForKey(_png, false), delivered[0].second);

    // Both requests read and decoded the file, off the main thread.
    const std::vector<RecordingFileUtils::Read> reads = _files->reads();
    ASSERT_EQ(reads.size(), 2u);
    for (const auto& read : reads) {
        EXPECT_EQ(read.path, _png);
        EXPECT_NE(read.thread, mainThread);
    }

    // Delivered: the per-frame callback is gone, and a cached path answers at once.
    Texture2D* cached = nullptr;
    // The path is now cached, so the callback runs inside this call and cached is set before the
    // next line.
    _cache->addImageAsync(_png, [&](Texture2D* texture) { cached = texture; });
    EXPECT_EQ(cached, delivered[0].second);
}

TEST_F(TextureCacheGL, AMissingFileCallsBackWithNullAtOnce)
{
    bool called = false;
    // A non-null marker, so a callback that never assigns is caught as well as a wrong value.
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    _cache->addImageAsync(_dir.path() + "missing.png", [&](Texture2D* texture) {
        called = true;
        result = texture;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    // No thread was started: quitting has nothing to wait for.
    _cache->waitForQuit();
}

// The file exists, so the request goes to the loader, decoding fails there, and null arrives only
// during a later frame; no entry is cached.
TEST_F(TextureCacheGL, AFileThatDoesNotDecodeCallsBackWithNullLater)
{
    const std::string junk = _dir.write("junk.png", "not an image at all");
    bool called = false;
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    _cache->addImageAsync(junk, [&](Texture2D* texture) {
        called = true;
        result = texture;
    });
    EXPECT_FALSE(called);
    ASSERT_TRUE(drawUntil([&] { return called; }));
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(_cache->getTextures().empty());
}

// Unbinding drops a request's callback but not its load: the texture is still cached.
// unbindAllImageAsync does the same for every pending request, so all three files end up cached
// and the counter stays 0.
TEST_F(TextureCacheGL, UnboundRequestsStillLoadButCallNobody)
{
    const std::string other = _dir.write("other.png", asString(rgbaPng(2, 2, {0, 255, 0, 255})));
    int calls = 0;
    bool otherDone = false;
    _cache->addImageAsync(_png, [&](Texture2D*) { ++calls; }, false);
    _cache->addImageAsync(other, [&](Texture2D*) { otherDone = true; }, false);
    _cache->unbindImageAsync(_png);
    // Requests finish in order, so once other's callback has run the first path has loaded too.
    ASSERT_TRUE(drawUntil([&] { return otherDone; }));
    EXPECT_EQ(calls, 0);
    EXPECT_NE(_cache->getTextureForKey(_png, false), nullptr);

    _cache->addImageAsync(_dir.write("third.png", asString(rgbaPng(1, 1, {1, 2, 3, 4}))),
                          [&](Texture2D*) { ++calls; });
    _cache->unbindAllImageAsync();
    ASSERT_TRUE(drawUntil([&] { return _cache->getTextures().size() == 3; }));
    EXPECT_EQ(calls, 0);
}

// removeUnusedTextures drops entries whose only reference is the cache's: kept has an extra retain
// and survives, dropped goes. removeTexture ignores null, releases the cache's reference and
// forgets the path, and on a texture no longer cached it does nothing.
TEST_F(TextureCacheGL, RemovingTexturesReleasesTheCachesReference)
{
    Texture2D* kept = _cache->addImage(_png);
    Texture2D* dropped = _cache->addImage(_dir.write("b.png", asString(rgbaPng(1, 1, {1, 2, 3, 4}))));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    kept->retain(); // as a sprite would
    _cache->removeUnusedTextures();
    EXPECT_EQ(_cache->getTextures().size(), 1u);
    EXPECT_EQ(_cache->getTextureForKey(_png, false), kept);

    _cache->removeTexture(nullptr);
    _cache->removeTexture(kept);
    EXPECT_TRUE(_cache->getTextures().empty());
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->getTextureFilePath(kept), "");
    _cache->removeTexture(kept); // not cached: left alone
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // Balances the retain above.
    kept->release();
}

// Insets are read only when the name as given ends in lower-case ".9.png" with something before
// it. The marks give the cap inset Rect(1, 1, 2, 1): the top-row run at x 1..2 sets x 1 and width
// 2, the left-column mark at y 1 sets y 1 and height 1.
TEST_F(TextureCacheGL, NinePatchImagesGetTheirInsets)
{
    // 4 x 3 with an opaque run at x 1..2 of the top row and y 1 of the left column.
    PngSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Twelve alphas, four a row: row 0 is 0, 255, 255, 0; row 1 starts with 255; row 2 is all
    // clear.
    const std::vector<unsigned char> alphas = {0, 255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    for (unsigned char alpha : alphas)
        spec.rows.insert(spec.rows.end(), {0, 0, 0, alpha});
    const std::string bytes = asString(makePng(spec));
    // The suffix is judged on the path as the caller gives it.
    FileUtils::getInstance()->setSearchPaths({_dir.path()});

    const struct {
        const char* name;
        bool insets;
    } cases[] = {{"a.9.png", true}, {".9.png", false}, {"A.9.PNG", false}};
    for (const auto& c : cases) {
        _dir.write(c.name, bytes);
        Texture2D* texture = _cache->addImage(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->isContain9PatchInfo(), c.insets) << c.name;
        if (c.insets) {
            EXPECT_TRUE(texture->getSpriteFrameCapInset(nullptr).equals(Rect(1, 1, 2, 1)));
        }
    }
}

// An empty cache reports only the summary. A 64 x 32 texture at 32 bpp is 64 * 32 * 4 = 8192
// bytes, 8 KB, and 8 / 1024 = 0.0078 MB prints as 0.01. The pool is cleared first so rc reads 1.
TEST_F(TextureCacheGL, ReportListsEveryTextureAndASummary)
{
    EXPECT_EQ(_cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");

    ImageRef image;
    const std::vector<unsigned char> pixels(64 * 32 * 4, 1);
    ASSERT_TRUE(image.image->initWithRawData(pixels.data(), 64, 32));
    Texture2D* texture = _cache->addImage(image.image, "big");
    ASSERT_NE(texture, nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(_cache->getCachedTextureInfo(),
              "\"big\" rc=1 id=" + std::to_string(texture->getName())
                  + " 64 x 32 @ 32 bpp => 8 KB\nTextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n");
}

TEST_F(TextureCacheGL, PurgingTheDirectorsCachesDropsUnusedTextures)
{
    ASSERT_NE(_cache->addImage(_png), nullptr);
    std::vector<std::string> before = logLines();
    // The purge drops the unused texture and logs the debug report as its last line, here with
    // zero textures.
    _director->purgeCachedData();
    EXPECT_TRUE(_cache->getTextures().empty());
    const std::vector<std::string> after = logLines();
    ASSERT_GT(after.size(), before.size());
    EXPECT_NE(after.back().find("TextureCache dumpDebugInfo: 0 textures"), std::string::npos);
}

// restartDirector gives the director a new, empty texture cache; the pending request stays with
// the old one, so its callback never runs, not even after a frame is drawn.
TEST_F(TextureCacheGL, TheDirectorsResetEndsTheLoaderThread)
{
    ASSERT_NE(_cache->addImage(_png), nullptr);
    bool called = false;
    _cache->addImageAsync(_dir.write("late.png", asString(rgbaPng(1, 1, {1, 2, 3, 4}))),
                          [&](Texture2D*) { called = true; });
    _director->restartDirector();
    // The request went with the old cache; the new one starts empty.
    EXPECT_FALSE(called);
    ASSERT_NE(_director->getTextureCache(), nullptr);
    EXPECT_TRUE(_director->getTextureCache()->getTextures().empty());
    _director->drawScene();
    EXPECT_FALSE(called);
}
