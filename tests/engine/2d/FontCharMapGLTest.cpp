/*
 * Tests character-map fonts, which cut one image into equal cells and give the cells consecutive
 * character codes from a first code. The fixture writes a white 256 x 64 PNG before each test.
 * Atlases come from the atlas cache by texture, by image path or by property list, and each one is
 * checked against the same cell layout. Every atlas the cache hands out is released once per time
 * it was handed out. The tests also cover cell sizes that cannot work, missing images and codes
 * that run past 16 bits.
 */
#include "engine/2d/FontCharMap.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/FontGLFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace engine::testing;

namespace {

// Builds on the GL font fixture and keeps a temporary directory holding the cell image.
class FontCharMapGL : public FontGLTest {
protected:
    void SetUp() override
    {
        FontGLTest::SetUp();
        // Returns early when the base fixture failed or skipped, so no image is written without a
        // GL context.
        if (HasFatalFailure() || IsSkipped())
            return;
        _image = _dir.path() + "cells.png";
        // 256 x 64 with 16-pixel cells gives 16 columns and 4 rows, 64 cells in all.
        ASSERT_TRUE(writeWhitePng(_image, 256, 64));
    }

    // Saves the map as maps/cells.plist under the temporary directory and returns its path, so the
    // ../cells.png entries point back at the image.
    std::string writePlist(const ValueMap& map)
    {
        const std::string path = _dir.path() + "maps/cells.plist";
        // An empty file is written under maps/ first so that the plist has a directory to go into.
        _dir.write("maps/keep", "");
        EXPECT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, path));
        return path;
    }

    // 16 x 16 cells on the 256 x 64 image from code 32: codes 32 to 95.
    static void expectCodes32To95(FontAtlas* atlas)
    {
        ASSERT_NE(atlas, nullptr);
        const auto& letters = atlas->getLetterDefinitions();
        EXPECT_EQ(letters.size(), 64u);
        EXPECT_EQ(letters.count(31), 0u);
        EXPECT_EQ(letters.count(32), 1u);
        EXPECT_EQ(letters.count(95), 1u);
        EXPECT_EQ(letters.count(96), 0u);
        // '0' is code 48, cell 48 - 32 = 16: column 16 % 16 = 0 and row 16 / 16 = 1, so U = 0 and
        // V = 16.
        FontLetterDefinition zero;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'0', zero));
        EXPECT_TRUE(zero.validDefinition);
        EXPECT_EQ(zero.U, 0.0f);
        EXPECT_EQ(zero.V, 16.0f);
        EXPECT_EQ(zero.width, 16.0f);
        EXPECT_EQ(zero.height, 16.0f);
        EXPECT_EQ(zero.xAdvance, 16);
        EXPECT_EQ(zero.offsetX, 0.0f);
        EXPECT_EQ(zero.textureID, 0);
        // '_' is code 95, cell 63: column 15 and row 3, so U = 15 * 16 = 240 and V = 48.
        FontLetterDefinition last;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'_', last));
        EXPECT_EQ(last.U, 240.0f);
        EXPECT_EQ(last.V, 48.0f);
        EXPECT_EQ(atlas->getCommonLineHeight(), 16.0f);
        // A character map has no font metrics, so its maximum height is 0 and the line height
        // comes from the cell height.
        EXPECT_EQ(atlas->getFont()->getFontMaxHeight(), 0);
        ASSERT_NE(atlas->getTexture(0), nullptr);
        EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 256);
    }

    TempDir _dir;
    std::string _image;
};

} // namespace

TEST_F(FontCharMapGL, SixteenPixelCellsOnA256By64ImageDefineCodes32To95)
{
    Texture2D* texture = _director->getTextureCache()->addImage(_image);
    ASSERT_NE(texture, nullptr);

    // The atlas is made directly from a texture that is already in the texture cache.
    FontAtlas* byTexture = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 32);
    expectCodes32To95(byTexture);
    // A second request returns the cached atlas and adds a reference, so that reference is
    // released at once.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 32), byTexture);
    FontAtlasCache::releaseFontAtlas(byTexture);

    FontAtlas* byFile = FontAtlasCache::getFontAtlasCharMap(_image, 16, 16, 32);
    expectCodes32To95(byFile);
    // The path-made atlas is expected under a key built from "name:", the path, the width, height
    // and first code, with "0" at the end.
    EXPECT_EQ(FontAtlasCache::getCachedAtlas("name:" + _image + "_16_16_320"), byFile);

    const std::string plist = writePlist({{"textureFilename", Value("../cells.png")},
                                          {"itemWidth", Value(16)},
                                          {"itemHeight", Value(16)},
                                          {"firstChar", Value(32)}});
    FontAtlas* byPlist = FontAtlasCache::getFontAtlasCharMap(plist);
    expectCodes32To95(byPlist);
    // A plist-made atlas is cached under the plist path followed by "0".
    EXPECT_EQ(FontAtlasCache::getCachedAtlas(plist + "0"), byPlist);

    // Nothing to render, nothing to kern.
    EXPECT_FALSE(byPlist->prepareLetterDefinitions(u"0123"));
    int count = -1;
    // Character maps give no kerning array.
    EXPECT_EQ(byPlist->getFont()->getHorizontalKerningForTextUTF16(u"01", count), nullptr);

    // Drops the reference taken by the first texture request.
    FontAtlasCache::releaseFontAtlas(byTexture);
    FontAtlasCache::releaseFontAtlas(byFile);
    FontAtlasCache::releaseFontAtlas(byPlist);
}

// Zero or negative cell sizes, a null texture and an absent image or plist must each give null
// rather than an empty font.
TEST_F(FontCharMapGL, CellsOfNoSizeOrAMissingImageGiveNoFont)
{
    Texture2D* texture = _director->getTextureCache()->addImage(_image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(FontCharMap::create(texture, 0, 16, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(texture, 16, 0, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(texture, -16, 16, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(nullptr, 16, 16, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(_image, 16, 0, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(_dir.path() + "missing.png", 16, 16, 32), nullptr);
    // The cache passes the failure on and stores nothing.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, 0, 0, 32), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(nullptr, 16, 16, 32), nullptr);

    // A property list without sizes, and one naming a missing image.
    EXPECT_EQ(FontCharMap::create(writePlist({{"textureFilename", Value("../cells.png")}})), nullptr);
    EXPECT_EQ(FontCharMap::create(writePlist({{"textureFilename", Value("none.png")},
                                              {"itemWidth", Value(16)},
                                              {"itemHeight", Value(16)}})),
              nullptr);
    EXPECT_EQ(FontCharMap::create(_dir.path() + "missing.plist"), nullptr);
}

TEST_F(FontCharMapGL, CodesBeyondSixteenBitsHaveNoLetter)
{
    Texture2D* texture = _director->getTextureCache()->addImage(_image);
    ASSERT_NE(texture, nullptr);
    // The first code is 65526. Only 10 codes, up to 0xFFFF, fit in 16 bits, although the image has
    // 64 cells.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 0xFFFF - 9);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 10u);
    FontLetterDefinition last;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\uFFFF', last));
    EXPECT_EQ(last.U, 144.0f);
    FontAtlasCache::releaseFontAtlas(atlas);
}
