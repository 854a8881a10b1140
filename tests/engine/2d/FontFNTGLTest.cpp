/*
 * Tests bitmap fonts read from an AngelCode-style text description with a single page image. The
 * fixture writes a 256 x 128 white page and the description file before each test, and it clears
 * FontFNT's cached data afterwards. The tests check the letter definitions the atlas builds, with
 * an optional offset added to the glyph positions, and the kerning taken from the description's
 * pairs. They also check that a bitmap atlas needs no preparing and sends no purge event, and that
 * descriptions missing a needed line give no atlas.
 */
#include "engine/2d/FontFNT.h"

#include "engine/2d/BMFontConfiguration.h"
#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/FontGLFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace engine::testing;

namespace {

// Has a 44-pixel line height, one page, three characters that fit in 16 bits, one that does not
// (70000, with no page field) and a single kerning pair, A then V, of -2.
const std::string kDescription = "info face=\"Test\" size=32 padding=0,0,0,0 spacing=1,1\n"
                                 "common lineHeight=44 base=36 scaleW=256 scaleH=128 pages=1\n"
                                 "page id=0 file=\"page.png\"\n"
                                 "chars count=3\n"
                                 "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=44 xadvance=14 page=0\n"
                                 "char id=65 x=64 y=2 width=32 height=40 xoffset=-1 yoffset=4 xadvance=30 page=0\n"
                                 "char id=86 x=100 y=2 width=30 height=40 xoffset=0 yoffset=5 xadvance=29 page=0\n"
                                 "char id=70000 x=0 y=50 width=10 height=10 xoffset=0 yoffset=0 xadvance=9\n"
                                 "kerning first=65 second=86 amount=-2\n";

class FontFNTGL : public FontGLTest {
protected:
    void SetUp() override
    {
        FontGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The page is written under the name the description's page line gives, at its scaleW x
        // scaleH size.
        ASSERT_TRUE(writeWhitePng(_dir.path() + "page.png", 256, 128));
        _fnt = _dir.write("test.fnt", kDescription);
    }

    // Clears FontFNT's cached data between tests, before the base fixture tears down.
    void TearDown() override
    {
        FontFNT::purgeCachedData();
        FontGLTest::TearDown();
    }

    TempDir _dir;
    std::string _fnt;
};

} // namespace

TEST_F(FontFNTGL, AtlasHoldsEveryGlyphOnThePageImage)
{
    // The offset (3, 5) is added to every glyph's position on the page.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(_fnt, Vec2(3.0f, 5.0f));
    ASSERT_NE(atlas, nullptr);
    // The atlas is cached under the description path followed by "0".
    EXPECT_EQ(FontAtlasCache::getCachedAtlas(_fnt + "0"), atlas);
    EXPECT_EQ(atlas->getCommonLineHeight(), 44.0f);
    EXPECT_EQ(atlas->getFont()->getFontMaxHeight(), 0);
    ASSERT_EQ(atlas->getTextures().size(), 1u);
    // The page's file name is resolved next to the description and loaded through the texture
    // cache.
    EXPECT_EQ(atlas->getTexture(0), _director->getTextureCache()->getTextureForKey(_dir.path() + "page.png", false));

    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    EXPECT_TRUE(a.validDefinition);
    // U = x + offset.x = 64 + 3, V = y + offset.y = 2 + 5.
    EXPECT_EQ(a.U, 64.0f + 3.0f);
    EXPECT_EQ(a.V, 2.0f + 5.0f);
    EXPECT_EQ(a.width, 32.0f);
    EXPECT_EQ(a.height, 40.0f);
    EXPECT_EQ(a.offsetX, -1.0f);
    EXPECT_EQ(a.offsetY, 4.0f);
    EXPECT_EQ(a.xAdvance, 30);
    EXPECT_EQ(a.textureID, 0);

    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.xAdvance, 14);
    // The space has no size but keeps its advance and its yoffset of 44.
    EXPECT_EQ(space.offsetY, 44.0f);
    // A character beyond 16 bits has no unit to live under.
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 3u);

    // Bitmap atlases are complete: nothing to prepare, nothing to purge.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"AVX"));
    // Counts purge events, so a purge of a bitmap atlas must be shown to raise none.
    int events = 0;
    auto* listener =
        EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++events; });
    _director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    atlas->purgeTexturesAtlas();
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(events, 0);
    _director->getEventDispatcher()->removeEventListener(listener);

    // The same atlas comes back although no offset is passed this time, so two references are
    // released below.
    FontAtlas* again = FontAtlasCache::getFontAtlasFNT(_fnt);
    EXPECT_EQ(again, atlas);
    FontAtlasCache::releaseFontAtlas(again);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontFNTGL, KerningArrayKernsEachLetterAgainstTheOneBefore)
{
    FontFNT* font = FontFNT::create(_fnt);
    ASSERT_NE(font, nullptr);
    // Only the A then V order is listed, so V then A gives 0.
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 'V'), -2);
    EXPECT_EQ(font->getHorizontalKerningForChars('V', 'A'), 0);

    int count = -1;
    // Entry i kerns letter i against letter i - 1, so entry 0 is always 0 and "AVA" gives 0, -2,
    // 0.
    std::unique_ptr<int[]> kernings = font->getHorizontalKerningForTextUTF16(u"AVA", count);
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kernings[0], 0);
    EXPECT_EQ(kernings[1], -2); // A then V
    EXPECT_EQ(kernings[2], 0);  // V then A

    // An empty text gives a null array and sets count to 0.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontFNTGL, DescriptionsThatCannotMakeAnAtlasGiveNone)
{
    // Each case pairs a label for the failure trace with the text of a description.
    struct Case {
        const char* what;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"no page image", "common lineHeight=10\npage id=0 file=\"missing.png\"\nchar id=65 x=0 y=0 width=1 "
                          "height=1 xoffset=0 yoffset=0 xadvance=1\n"},
        {"no page line", "common lineHeight=10\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"},
        {"no glyphs", "common lineHeight=10\npage id=0 file=\"page.png\"\n"},
        {"no line height", "page id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
                           "xadvance=1\n"},
        {"an empty file", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file name, so a cache keyed by path cannot hand back an earlier
        // case's result.
        const std::string path = _dir.write("bad" + std::to_string(n++) + ".fnt", c.description);
        EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(path), nullptr);
    }
    // A description file that does not exist also gives no atlas.
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(_dir.path() + "missing.fnt"), nullptr);
}
