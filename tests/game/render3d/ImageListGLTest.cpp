/*
 * Runs the 2D image helpers against a real GL context and director. Image lists cycle sprites on a
 * timer and draw into top-left based rectangles. The sprite sheet manager finds sprites in frames,
 * cached textures or files, and loads sheet lists in the background. Image holders have a name
 * cache, and text labels draw from their corner. Each test writes the files it needs into its
 * temporary directory, which comes first in the search paths, and the fixture destroys the sheet
 * manager before and after each test so every test gets a fresh one.
 */
#include "game/render3d/ImageHolder.h"
#include "game/render3d/ImageList.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/render3d/TextLabel.h"

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The label test relies on this system font being present.
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A 1024 x 768 window, a resource folder of the test's own before the
// sample resources, and the sample's interface sheet in the frame cache.
class ImagesGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needs the fixture's GL context, since the rest of SetUp loads textures.
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        // The test directory comes first, so a file a test writes wins over a sample resource of
        // the same name.
        engine::FileUtils::getInstance()->setSearchPaths({dir.path(), KORVANT_RESOURCES});
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/atlas/hud.plist",
                                                                         "textures/atlas/hud.png");
        // Drops any manager left from an earlier test, so GetInstance builds a new one.
        SpriteSheetManager::DestroyInstance();
    }

    void TearDown() override
    {
        SpriteSheetManager::DestroyInstance();
        engine::SpriteFrameCache::destroyInstance();
    }

    // A plain picture of that size and grey level at the path.
    void writePng(const std::string& path, int width, int height, uint8_t level = 200)
    {
        engine::testing::PngSpec png;
        png.width = width;
        png.height = height;
        // PNG colour type 2 is RGB, hence three bytes per pixel in the rows.
        png.colorType = 2;
        png.rows.assign(static_cast<size_t>(width * height * 3), level);
        const engine::testing::Bytes bytes = engine::testing::makePng(png);
        dir.write(path, std::string(bytes.begin(), bytes.end()));
    }

    static engine::Size SizeOf(engine::Sprite* sprite)
    {
        // -1 by -1 tells a missing sprite apart from a real one of zero size.
        return sprite ? sprite->getContentSize() : engine::Size(-1.0f, -1.0f);
    }

    // The fake clock drives the image lists' stepping in the timing test.
    engine::testing::FakeClock clock;
    engine::testing::DirectorGLFixture fixture{1024, 768};
    engine::testing::TempDir dir;
};

TEST_F(ImagesGL, ListsLoadEveryNonEmptyName)
{
    ImageList list;
    // Names are split at ';' and the empty part between the two semicolons is skipped.
    list.Load("hud/mark;;hud/bar_back");
    EXPECT_EQ(list.Size(), 2u);
    // Loading again replaces the list rather than adding to it.
    list.Load("hud/mark");
    EXPECT_EQ(list.Size(), 1u);
    // The size comes from the sheet frame, 14 by 14 for hud/mark.
    EXPECT_EQ(list.GetImageSize(), engine::Size(14.0f, 14.0f));
    list.Load("");
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.GetImageSize(), engine::Size(0.0f, 0.0f));
    engine::QuadCommand command;
    EXPECT_FALSE(list.Draw(command));
    // A name with no frame, texture or file is left out, so two of the three load.
    list.Load("hud/mark;no/such/picture;hud/bar_life");
    EXPECT_EQ(list.Size(), 2u);
}

TEST_F(ImagesGL, ThreeImagesStepAfterMoreThanThePeriodAndOneNever)
{
    ImageList three;
    three.Load("hud/mark;hud/bar_back;hud/bar_life");
    ASSERT_EQ(three.Size(), 3u);
    // The change time starts at 0: the first look already steps once.
    engine::Sprite* first = three.GetCurrentImage();
    // 0.3 s after the step it does not step again; 0.001 s more and it does, so a step needs more
    // than 0.3 s.
    clock.advanceSeconds(0.3);
    EXPECT_EQ(three.GetCurrentImage(), first);
    clock.advanceSeconds(0.001);
    engine::Sprite* second = three.GetCurrentImage();
    EXPECT_NE(second, first);
    EXPECT_EQ(three.GetCurrentImage(), second);
    clock.advanceSeconds(0.301);
    engine::Sprite* third = three.GetCurrentImage();
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    clock.advanceSeconds(0.301);
    // The third step wraps back to the first image.
    EXPECT_EQ(three.GetCurrentImage(), first);

    ImageList one;
    one.Load("hud/mark");
    engine::Sprite* only = one.GetCurrentImage();
    // A single image never steps, however long the wait.
    clock.advanceSeconds(5.0);
    EXPECT_EQ(one.GetCurrentImage(), only);
}

TEST_F(ImagesGL, RectanglesAreTopLeftBasedAndDrawnAsOneQuad)
{
    ImageList list;
    list.Load("hud/bar_back");
    // x, y, width and height in a top-left system on the 768-high window.
    list.SetRect(10.0f, 20.0f, 100.0f, 50.0f);
    engine::Sprite* sprite = list.GetCurrentImage();
    // The sprite is centred in the rectangle with y flipped: x = 10 + 100 / 2 = 60, y = 768 - (20
    // + 50 / 2) = 723.
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(60.0f, 723.0f));
    // Scaled from the 30 by 6 frame to fill 100 by 50.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 100.0f / 30.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 50.0f / 6.0f);

    list.SetColor(10, 20, 30);
    engine::QuadCommand command;
    ASSERT_TRUE(list.Draw(command));
    EXPECT_EQ(command.getQuadCount(), 1);
    EXPECT_EQ(command.getTextureID(), sprite->getTexture()->getName());
    // The colour set before Draw is written into the quad's corner colours.
    EXPECT_EQ(command.getQuads()[0].tl.colors.r, 10);

    engine::QuadCommand single;
    engine::Sprite* mark = SpriteSheetManager::GetInstance()->CreateSprite("hud/mark");
    ASSERT_TRUE(DrawSpriteInRect(mark, single, 0.0f, 0.0f, 28.0f, 28.0f));
    // 28 by 28 at the origin puts the centre at 14, and 768 - 14 = 754.
    EXPECT_EQ(mark->getPosition(), engine::Vec2(14.0f, 754.0f));
    EXPECT_FALSE(DrawSpriteInRect(nullptr, single, 0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(ImagesGL, SpritesComeFromAFrameTheCacheAFileThenJpgAndPng)
{
    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    writePng("pictures/plain.png", 3, 2);
    // Decoded by content: a PNG under a ".jpg" name tells the order apart.
    writePng("pictures/second.jpg", 5, 4);
    writePng("pictures/second.png", 7, 6);
    writePng("pictures/third.png", 11, 10);
    // A raw 9 by 8 RGBA image placed in the texture cache under a key that names no file.
    engine::Image* image = new engine::Image;
    const std::vector<uint8_t> pixels(9 * 8 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 9, 8));
    engine::Director::getInstance()->getTextureCache()->addImage(image, "made/at/runtime");
    // The test gives up its own reference once the cache has the image.
    image->release();

    // Lookup order shown below: a frame name, then a cache key, then a file name as given, then
    // the name plus .jpg, then plus .png.
    EXPECT_EQ(SizeOf(sheets->CreateSprite("hud/mark")), engine::Size(14.0f, 14.0f));
    EXPECT_EQ(SizeOf(sheets->CreateSprite("made/at/runtime")), engine::Size(9.0f, 8.0f));
    EXPECT_EQ(FindCachedTexture("made/at/runtime")->getPixelsWide(), 9);
    EXPECT_EQ(FindCachedTexture("not/cached"), nullptr);
    EXPECT_EQ(SizeOf(sheets->CreateSprite("pictures/plain.png")), engine::Size(3.0f, 2.0f));
    // Found as second.jpg (5 by 4) although second.png (7 by 6) exists, so .jpg is tried before
    // .png.
    EXPECT_EQ(SizeOf(sheets->CreateSprite("pictures/second")), engine::Size(5.0f, 4.0f));
    EXPECT_EQ(SizeOf(sheets->CreateSprite("pictures/third")), engine::Size(11.0f, 10.0f));
    // A name found once comes from its file again, also after its texture
    // left the cache.
    EXPECT_EQ(SizeOf(sheets->CreateSprite("pictures/third")), engine::Size(11.0f, 10.0f));
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    // Takes third.png's texture out of the cache; the next lookup still finds the file.
    cache->removeTexture(cache->addImage("pictures/third.png"));
    EXPECT_EQ(SizeOf(sheets->CreateSprite("pictures/third")), engine::Size(11.0f, 10.0f));
    EXPECT_EQ(sheets->CreateSprite("pictures/missing"), nullptr);
    EXPECT_EQ(sheets->CreateSprite(""), nullptr);
}

TEST_F(ImagesGL, SheetListsAreReadFromTheirRoot)
{
    // Elements with both FilePlist and FileTexture become sheets whatever their tag, and Root is
    // put before each file name.
    dir.write("a.xml", R"(<SpriteSheets enable="1" Root="textures/atlas/">
        <Sheet FilePlist="hud.plist" FileTexture="hud.png"/><Other FilePlist="x.plist"/>
        <Any FilePlist="y.plist" FileTexture="y.png"/></SpriteSheets>)");
    dir.write("off.xml", R"(<SpriteSheets enable="0" Root="r/"><Sheet FilePlist="a" FileTexture="b"/></SpriteSheets>)");
    dir.write("bare.xml", R"(<SpriteSheets><Sheet FilePlist="a" FileTexture="b"/></SpriteSheets>)");
    dir.write("other.xml", R"(<Sheets enable="1"/>)");
    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    ASSERT_TRUE(sheets->Load("a.xml"));
    ASSERT_EQ(sheets->GetSheets().size(), 2u);
    // The Root prefix joined to the plist name.
    EXPECT_EQ(sheets->GetSheets()[1].plist, "textures/atlas/y.plist");

    // Disabled (also by a missing attribute): no sheets, no loading, and no
    // frames asked for by name.
    for (const char* file : {"off.xml", "bare.xml"}) {
        ASSERT_TRUE(sheets->Load(file));
        EXPECT_FALSE(sheets->IsEnabled());
        EXPECT_TRUE(sheets->GetSheets().empty());
        int completions = 0;
        sheets->StartLoading([&](bool) { ++completions; });
        EXPECT_EQ(completions, 0);
        // With sheets disabled, even a frame already in the frame cache is not found by name.
        EXPECT_EQ(sheets->CreateSprite("hud/mark"), nullptr);
    }
    // A root element other than SpriteSheets, or a missing file, fails to load.
    EXPECT_FALSE(sheets->Load("other.xml"));
    EXPECT_FALSE(sheets->Load("missing.xml"));
}

TEST_F(ImagesGL, ACompletionOfAManagerThatWentNeverReachesTheNextOne)
{
    // Two copies of the sample hud atlas under different names, each with its own sheet list.
    for (const char* name : {"first", "second"}) {
        for (const char* extension : {".plist", ".png"}) {
            const std::string sample = std::string(KORVANT_RESOURCES) + "textures/atlas/hud" + extension;
            dir.write(std::string("textures/atlas/") + name + extension, engine::testing::readFile(sample));
        }
        dir.write(std::string(name) + ".xml", std::string(R"(<SpriteSheets enable="1" Root="textures/atlas/">)")
                                                  + "<Sheet FilePlist=\"" + name + ".plist\" FileTexture=\"" + name
                                                  + ".png\"/></SpriteSheets>");
    }
    int firstCalls = 0;
    ASSERT_TRUE(SpriteSheetManager::GetInstance()->Load("first.xml"));
    SpriteSheetManager::GetInstance()->StartLoading([&](bool) { ++firstCalls; });
    // The first manager goes while its loading may still be pending, and its completion must not
    // run.
    SpriteSheetManager::DestroyInstance();

    int secondCalls = 0;
    SpriteSheetManager* second = SpriteSheetManager::GetInstance();
    ASSERT_TRUE(second->Load("second.xml"));
    // Success adds 1 and failure adds 100, so a total of exactly 1 means one successful call.
    second->StartLoading([&](bool success) { secondCalls += success ? 1 : 100; });
    // One worker serves both loads in order: the first ends before the second.
    engine::Scheduler* scheduler = fixture.director()->getScheduler();
    // Pumps the director's scheduler until the second completion has run.
    ASSERT_TRUE(engine::testing::waitFor([&] { return secondCalls != 0; }, [&] { scheduler->update(0.0f); }));
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(second->AllLoaded());
}

TEST_F(ImagesGL, HoldersDecodeOrStayEmpty)
{
    ImageHolder holder;
    const std::string garbage = "not a picture at all";
    // Bytes that decode as no image leave the holder empty.
    EXPECT_FALSE(holder.LoadFromData(reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()));
    EXPECT_EQ(holder.GetImage(), nullptr);
    EXPECT_EQ(holder.GetDataLength(), 0u);

    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // 1 by 2 RGBA: two rows of four bytes, 8 in all.
    ASSERT_TRUE(holder.InitWithRawData(pixels.data(), 1, 2));
    EXPECT_EQ(holder.GetDataLength(), 8u);
    holder.FlipVertical();
    // The vertical flip swaps the rows, so the second row's first byte, 5, comes first.
    EXPECT_EQ(holder.GetImage()->getData()[0], 5);

    writePng("textures/wall.png", 4, 4);
    ImageCache cache;
    // The bare name finds the picture written as textures/wall.png.
    ImageHolder* wall = LoadImageByName(cache, "wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetImage()->getWidth(), 4);
    // A second lookup returns the cached holder, and a failed one adds no entry, hence a size of
    // 1.
    EXPECT_EQ(LoadImageByName(cache, "wall"), wall);
    EXPECT_EQ(LoadImageByName(cache, "nothing"), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    // Released, the holder is empty; it takes a picture again afterwards.
    wall->Release();
    EXPECT_EQ(wall->GetImage(), nullptr);
    EXPECT_EQ(wall->GetDataLength(), 0u);
    wall->Release();
    // LoadFile takes the full path and fills the released holder again.
    EXPECT_TRUE(wall->LoadFile("textures/wall.png"));
    EXPECT_GT(wall->GetDataLength(), 0u);
    ClearImageCache(cache);
    EXPECT_TRUE(cache.empty());
}

TEST_F(ImagesGL, TextLabelsDrawFromTheirTopLeftCorner)
{
    TextLabel label;
    EXPECT_EQ(label.GetSize(), engine::Size(0.0f, 0.0f));
    EXPECT_FALSE(label.Create(16, "/no/such/font.ttf"));
    ASSERT_TRUE(label.Create(16, kDejaVuSans, 2.5f));
    // The font size is scaled: 16 × 2.5 = 40.
    EXPECT_EQ(label.GetLabel()->getTTFConfig().fontSize, 40);
    // The first argument lands in alpha: alpha 1 gives 255, red 1 gives 255, green 0.2 gives 51
    // and blue 0 gives 0.
    label.SetColor(1.0f, 1.0f, 0.2f, 0.0f);
    EXPECT_EQ(label.GetLabel()->getTextColor(), engine::Color4B(255, 51, 0, 255));

    label.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    label.SetText("H");
    label.SetPosition(100.0f, 200.0f);
    EXPECT_GT(label.GetSize().width, 10.0f);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(label.GetLabel());
    fixture.director()->runWithScene(scene);
    // Read back as RGBA, with rows running from the bottom of the window up.
    const std::vector<uint8_t> frame = fixture.drawFrame();
    // The lit pixels of the "H" lie right of and below (100, 200), within
    // the label's box; nothing is drawn left of or above the corner.
    int top = -1;
    int left = 1024;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // 767 - y turns a top-down y into the bottom-up row, and a red value below 128 counts
            // as unlit.
            if (frame[(static_cast<size_t>(767 - y) * 1024 + static_cast<size_t>(x)) * 4] < 128)
                continue;
            // The first lit row met from the top is the label's top edge.
            if (top < 0)
                top = y;
            left = std::min(left, x);
        }
    }
    ASSERT_GE(top, 0);
    EXPECT_GE(top, 200);
    EXPECT_LT(top, 200 + static_cast<int>(label.GetSize().height));
    EXPECT_GE(left, 100);
    EXPECT_LT(left, 100 + static_cast<int>(label.GetSize().width));
}

} // namespace
