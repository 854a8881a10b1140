/*
 * Drives FontAtlas and FontAtlasCache with a real font and GL pages: cache keys and reference
 * counts, letter preparation and upload, page packing under heavy load, texture slots, filtering
 * and the purge-and-reset event cycle. Each getFontAtlasTTF call hands out one reference to a
 * shared atlas keyed by file, size, outline and distance field, and tests give each back with
 * releaseFontAtlas so the cache ends empty. AtlasHolder plays a label, releasing its atlas on the
 * purge event and fetching and refilling a new one on the reset event.
 * expectGlyphsInsideTheirPages is the shared packing check for bounds and overlap.
 */
#include "engine/2d/FontAtlas.h"

#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/TTFConfig.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/2d/FontFixtures.h"
#include "tests/engine/2d/FontGLFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

class FontAtlasGL : public FontGLTest {
protected:
    // Builds a config for the fixture font kDejaVuSans; distance field and outline are off unless
    // asked for.
    static TTFConfig config(int size, bool distanceField = false, int outline = 0)
    {
        TTFConfig result(kDejaVuSans, size);
        result.distanceFieldEnabled = distanceField;
        result.outlineSize = outline;
        return result;
    }
};

// Holds an atlas the way a label does: one reference from the cache, handed
// back on "__cc_PURGE_FONTATLAS" and replaced by a fresh atlas on
// "__cc_RESET_FONTATLAS".
class AtlasHolder {
public:
    AtlasHolder(const TTFConfig& config, std::u16string text)
        : _config(config)
        , _text(std::move(text))
    {
        // Takes one cache reference and fills in the holder's letters, as a label would before
        // drawing.
        _atlas = FontAtlasCache::getFontAtlasTTF(&_config);
        if (_atlas)
            _atlas->prepareLetterDefinitions(_text);
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        // Events are matched by atlas pointer, so a holder reacts only to its own atlas. The purge
        // handler releases its reference but keeps the pointer, so the reset handler that follows
        // can still match the same atlas.
        _purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
            if (_atlas && event->getUserData() == _atlas) {
                ++purges;
                FontAtlasCache::releaseFontAtlas(_atlas);
                if (onPurge)
                    onPurge();
            }
        });
        _reset = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
            if (_atlas && event->getUserData() == _atlas) {
                ++resets;
                // The cache now gives a new atlas, which is refilled with the holder's text.
                _atlas = FontAtlasCache::getFontAtlasTTF(&_config);
                if (_atlas)
                    _atlas->prepareLetterDefinitions(_text);
            }
        });
        // The tests need purge to run before reset: if reset swapped the pointer first, the purge
        // handler would no longer match and purges would stay 0.
        dispatcher->addEventListenerWithFixedPriority(_purge, 1);
        dispatcher->addEventListenerWithFixedPriority(_reset, 2);
    }

    ~AtlasHolder()
    {
        // Listeners are removed only while a director exists; the atlas reference is given back
        // either way.
        if (Director* director = Director::getInstanceIfExists()) {
            director->getEventDispatcher()->removeEventListener(_purge);
            director->getEventDispatcher()->removeEventListener(_reset);
        }
        if (_atlas)
            FontAtlasCache::releaseFontAtlas(_atlas);
    }

    FontAtlas* atlas() const { return _atlas; }
    // Every letter of the text has a definition with a glyph on a page.
    bool showsText() const
    {
        // Each UTF-16 unit is checked on its own: a missing definition, an invalid one or a page
        // slot with no texture fails the whole text.
        for (char16_t unit : _text) {
            FontLetterDefinition definition;
            if (!_atlas->getLetterDefinitionForChar(unit, definition) || !definition.validDefinition
                || !_atlas->getTexture(definition.textureID))
                return false;
        }
        return true;
    }

    // Counts of purge and reset events that matched this holder's atlas.
    int purges = 0;
    int resets = 0;
    // Runs inside the purge dispatch, after the release, so a test can act in the middle of a
    // purge.
    std::function<void()> onPurge;

private:
    TTFConfig _config;
    std::u16string _text;
    FontAtlas* _atlas = nullptr;
    EventListenerCustom* _purge = nullptr;
    EventListenerCustom* _reset = nullptr;
};

struct PageRect {
    int page;
    float x0, y0, x1, y1;
};

// Checks that every glyph lies inside its page and no two overlap.
void expectGlyphsInsideTheirPages(const FontAtlas& atlas)
{
    // Both U and V extents are checked against this one bound.
    constexpr int kPage = FontAtlas::CacheTextureWidth;
    const int pages = static_cast<int>(atlas.getTextures().size());
    std::vector<PageRect> rects;
    for (const auto& [unit, definition] : atlas.getLetterDefinitions()) {
        // Letters without ink, such as a space of width 0, take no page area and are skipped.
        if (!definition.validDefinition || definition.width <= 0.0f)
            continue;
        ASSERT_GE(definition.textureID, 0);
        ASSERT_LT(definition.textureID, pages);
        ASSERT_GE(definition.U, 0.0f);
        ASSERT_GE(definition.V, 0.0f);
        ASSERT_LE(definition.U + definition.width, float(kPage)) << "unit " << int(unit);
        ASSERT_LE(definition.V + definition.height, float(kPage)) << "unit " << int(unit);
        rects.push_back({definition.textureID, definition.U, definition.V, definition.U + definition.width,
                         definition.V + definition.height});
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const PageRect& a = rects[i];
            const PageRect& b = rects[j];
            // Intervals are half-open: a glyph ending at x 40 and one starting at 40 touch but do
            // not overlap. Every pair is compared once, quadratic in the glyph count.
            const bool overlap =
                a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            ASSERT_FALSE(overlap) << "page " << a.page << " (" << a.x0 << "," << a.y0 << ") and (" << b.x0 << ","
                                  << b.y0 << ")";
        }
    }
}

} // namespace

TEST_F(FontAtlasGL, TwoConfigurationsOfTheSameFileAndSizeShareOneAtlas)
{
    const TTFConfig first = config(24);
    TTFConfig second = config(24);
    // The glyph collection is not part of the key, so this config maps to the first atlas.
    second.glyphs = GlyphCollection::DYNAMIC;
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&first);
    ASSERT_NE(a, nullptr);
    FontAtlas* b = FontAtlasCache::getFontAtlasTTF(&second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    // The key is the font path followed by size and outline, here 24_outline_0.
    EXPECT_EQ(FontAtlasCache::getCachedAtlas(kDejaVuSans + "24_outline_0"), a);

    // The atlas stays cached until its last reference goes: one release leaves it, the second
    // removes it.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(b));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    // Releasing nullptr reports false.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasGL, OutlineAndDistanceFieldKeyTheirOwnAtlases)
{
    struct Case {
        TTFConfig config;
        std::string key;
        PixelFormat format;
        float extraLineHeight;
    };
    // An outline of n switches the page to two-byte AI88 and adds 2n to the line height (1 gives
    // 2, 2 gives 4); a distance field prefixes df to the size.
    const std::vector<Case> cases = {
        {config(20), kDejaVuSans + "20_outline_0", PixelFormat::A8, 0.0f},
        {config(20, false, 1), kDejaVuSans + "20_outline_1", PixelFormat::AI88, 2.0f},
        {config(20, true), kDejaVuSans + "df20_outline_0", PixelFormat::A8, 0.0f},
        // A distance field never goes with an outline.
        {config(20, true, 2), kDejaVuSans + "20_outline_2", PixelFormat::AI88, 4.0f},
    };
    std::vector<FontAtlas*> atlases;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&c.config);
        ASSERT_NE(atlas, nullptr);
        atlases.push_back(atlas);
        EXPECT_EQ(FontAtlasCache::getCachedAtlas(c.key), atlas);
        ASSERT_NE(atlas->getTexture(0), nullptr);
        EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), c.format);
        EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), kPage);
        const float lineHeight = static_cast<float>(atlas->getFont()->getFontMaxHeight());
        EXPECT_EQ(atlas->getCommonLineHeight(), lineHeight + c.extraLineHeight);
    }
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), cases.size());
    // Only the plain distance-field config keeps the flag on its FreeType font; with an outline it
    // is off, matching its outline key.
    auto* distanceField = dynamic_cast<FontFreeType*>(atlases[2]->getFont());
    ASSERT_NE(distanceField, nullptr);
    EXPECT_TRUE(distanceField->isDistanceFieldEnabled());
    EXPECT_FALSE(dynamic_cast<FontFreeType*>(atlases[3]->getFont())->isDistanceFieldEnabled());
    for (FontAtlas* atlas : atlases)
        FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasGL, AMissingFontFileGivesNoAtlas)
{
    TTFConfig missing("/nonexistent/none.ttf", 20);
    // A missing file and a null config both give null and leave nothing in the cache.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(nullptr), nullptr);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
}

TEST_F(FontAtlasGL, PreparesNewLettersOnceAndUploadsTheirRows)
{
    const TTFConfig plain = config(30);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&plain);
    ASSERT_NE(atlas, nullptr);
    // A new atlas starts with no letters; they are added on demand.
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());

    glcall::resetCallCounts();
    // "Hi Hi" holds three distinct units, H, i and space; all are sent in one TexSubImage2D call,
    // and true reports that letters were added.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"Hi Hi"));
    EXPECT_EQ(glcall::callCount(glcall::Fn::TexSubImage2D), 1u);
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 3u);

    glcall::resetCallCounts();
    // Every unit is already known: false, and nothing is uploaded.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"iH "));
    EXPECT_EQ(glcall::callCount(glcall::Fn::TexSubImage2D), 0u);

    FontLetterDefinition h;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'H', h));
    EXPECT_TRUE(h.validDefinition);
    EXPECT_EQ(h.textureID, 0);
    EXPECT_GT(h.width, 0.0f);
    EXPECT_GT(h.xAdvance, 0);

    FontLetterDefinition space;
    // A space is valid with no size but a positive advance.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_EQ(space.height, 0.0f);
    EXPECT_GT(space.xAdvance, 0);

    // The glyph reached the GL page: its rectangle holds ink, the page
    // outside the rows written does not.
    const std::vector<unsigned char> page = readPage(atlas->getTexture(0));
    long ink = 0;
    for (int y = static_cast<int>(h.V); y < static_cast<int>(h.V + h.height); ++y)
        for (int x = static_cast<int>(h.U); x < static_cast<int>(h.U + h.width); ++x)
            ink += page[static_cast<size_t>(y * kPage + x)];
    EXPECT_GT(ink, 0);
    // Everything from row 200 down is still zero, so only rows holding the few glyphs were
    // written.
    long below = 0;
    for (size_t i = static_cast<size_t>(200 * kPage); i < page.size(); ++i)
        below += page[i];
    EXPECT_EQ(below, 0);

    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasGL, OutlinedPagesHoldTheGlyphInTheSecondByte)
{
    const TTFConfig outlined = config(30, false, 2);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&outlined);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"O"));
    FontLetterDefinition o;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'O', o));
    const std::vector<unsigned char> page = readPage(atlas->getTexture(0));
    long outline = 0;
    long glyph = 0;
    // AI88 pages hold two bytes per pixel: the first is summed as outline, the second as glyph,
    // and the outline's sum must be the larger.
    for (int y = static_cast<int>(o.V); y < static_cast<int>(o.V + o.height); ++y) {
        for (int x = static_cast<int>(o.U); x < static_cast<int>(o.U + o.width); ++x) {
            outline += page[static_cast<size_t>((y * kPage + x) * 2)];
            glyph += page[static_cast<size_t>((y * kPage + x) * 2 + 1)];
        }
    }
    EXPECT_GT(glyph, 0);
    EXPECT_GT(outline, glyph);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasGL, ThousandsOfLargeGlyphsFillSeveralPagesWithoutLeavingThem)
{
    struct Case {
        TTFConfig config;
        size_t glyphs;
    };
    const std::vector<Case> cases = {
        {config(64), 3000},
        {config(64, true), 600},
        {config(64, false, 3), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance field " << c.config.distanceFieldEnabled << ", outline "
                                        << c.config.outlineSize);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&c.config);
        ASSERT_NE(atlas, nullptr);
        // Gives the requested number of units that the font has glyphs for.
        const std::u16string text = unitsWithGlyphs(kDejaVuSans, c.glyphs);
        ASSERT_EQ(text.size(), c.glyphs);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
        // These counts at size 64 must spread over more than three pages, every slot holding a
        // texture.
        EXPECT_GT(atlas->getTextures().size(), 3u);
        for (int slot = 0; slot < static_cast<int>(atlas->getTextures().size()); ++slot)
            EXPECT_NE(atlas->getTexture(slot), nullptr);
        size_t valid = 0;
        for (char16_t unit : text) {
            FontLetterDefinition definition;
            ASSERT_TRUE(atlas->getLetterDefinitionForChar(unit, definition));
            valid += definition.validDefinition;
        }
        // A few are marks without ink or advance (zero-width spaces and joiners).
        EXPECT_GT(valid, text.size() * 98 / 100);
        expectGlyphsInsideTheirPages(*atlas);
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}

TEST_F(FontAtlasGL, AGlyphLargerThanAPageIsClippedToIt)
{
    for (const TTFConfig& c : {config(900), config(900, true), config(900, false, 2)}) {
        SCOPED_TRACE(::testing::Message() << "distance field " << c.distanceFieldEnabled << ", outline "
                                        << c.outlineSize);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&c);
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"W\u00C5j"));
        FontLetterDefinition w;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'W', w));
        EXPECT_TRUE(w.validDefinition);
        // At size 900 the W must come back valid and wider than 400, yet its rectangle still has
        // to fit within its page.
        EXPECT_GT(w.width, 400.0f);
        expectGlyphsInsideTheirPages(*atlas);
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}

TEST_F(FontAtlasGL, ATextureAddedIntoAnOccupiedSlotReleasesTheOldOne)
{
    const TTFConfig plain = config(12);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&plain);
    ASSERT_NE(atlas, nullptr);
    auto* first = new Texture2D;
    auto* second = new Texture2D;
    atlas->addTexture(first, 1);
    // addTexture retains: a new texture at one reference rises to 2.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Replacing slot 1 releases the old texture and retains the new one.
    atlas->addTexture(second, 1);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(atlas->getTexture(1), second);
    // Adding the same texture to its own slot leaves the count unchanged.
    atlas->addTexture(second, 1);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // Looking up a missing page adds none.
    EXPECT_EQ(atlas->getTexture(7), nullptr);
    // Only slots 0 and 1 exist.
    EXPECT_EQ(atlas->getTextures().size(), 2u);
    first->release();
    FontAtlasCache::releaseFontAtlas(atlas);
    // After the atlas goes, second is back to the test's own single reference, released last.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

TEST_F(FontAtlasGL, AliasedAtlasesKeepNearestFilteringOnNewPages)
{
    const TTFConfig large = config(64);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&large);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->getTexture(0)->isAntialiasEnabled());
    // Switches existing pages to nearest filtering and records the choice on the atlas.
    atlas->setAliasTexParameters();
    EXPECT_FALSE(atlas->isAntialiasEnabled());
    EXPECT_FALSE(atlas->getTexture(0)->isAntialiasEnabled());
    // 200 large letters force new pages, which must pick up the recorded setting.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(unitsWithGlyphs(kDejaVuSans, 200)));
    ASSERT_GT(atlas->getTextures().size(), 1u);
    for (const auto& [slot, page] : atlas->getTextures())
        EXPECT_FALSE(page->isAntialiasEnabled()) << slot;
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasGL, PurgingDropsOnlyTrueTypeAtlasesOfSeveralPages)
{
    const std::u16string many = unitsWithGlyphs(kDejaVuSans, 300);
    // first and second share one 64-point atlas that the 300 letters spread over several pages;
    // small uses a 16-point atlas of one page.
    AtlasHolder first(config(64), many);
    AtlasHolder second(config(64), u"Hello");
    AtlasHolder small(config(16), u"Hello");
    ASSERT_NE(first.atlas(), nullptr);
    ASSERT_EQ(first.atlas(), second.atlas());
    ASSERT_GT(first.atlas()->getTextures().size(), 1u);
    ASSERT_EQ(small.atlas()->getTextures().size(), 1u);
    FontAtlas* smallAtlas = small.atlas();

    // Only the multi-page atlas is purged; the single-page one keeps its pointer and its holder
    // sees no purge.
    FontAtlasCache::purgeCachedData();

    EXPECT_EQ(first.purges, 1);
    EXPECT_EQ(first.resets, 1);
    EXPECT_EQ(second.resets, 1);
    EXPECT_EQ(small.purges, 0);
    EXPECT_EQ(small.atlas(), smallAtlas);
    // Both users moved to one fresh atlas, rebuilt with their letters.
    ASSERT_NE(first.atlas(), nullptr);
    EXPECT_EQ(first.atlas(), second.atlas());
    // The new atlas holds one reference per holder and takes the old one's key; two atlases stay
    // cached.
    EXPECT_EQ(first.atlas()->getReferenceCount(), 2u);
    EXPECT_EQ(FontAtlasCache::getCachedAtlas(kDejaVuSans + "64_outline_0"), first.atlas());
    EXPECT_TRUE(first.showsText());
    EXPECT_TRUE(second.showsText());
    EXPECT_TRUE(small.showsText());
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);

    // The first user's letters still fill several pages: the next purge
    // rebuilds once more.
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(first.resets, 2);
    EXPECT_TRUE(first.showsText());
}

TEST_F(FontAtlasGL, AnAtlasWhoseLastUserLetsGoDuringItsPurgeOutlivesTheDispatch)
{
    AtlasHolder only(config(64), unitsWithGlyphs(kDejaVuSans, 300));
    ASSERT_GT(only.atlas()->getTextures().size(), 1u);
    // Purging the atlas directly: its only holder releases the last reference inside the purge
    // handler, yet the atlas must last until the reset handler has matched it and moved on.
    only.atlas()->purgeTexturesAtlas();
    EXPECT_EQ(only.resets, 1);
    ASSERT_NE(only.atlas(), nullptr);
    // Only the new atlas remains, held once.
    EXPECT_EQ(only.atlas()->getReferenceCount(), 1u);
    EXPECT_TRUE(only.showsText());
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
}

TEST_F(FontAtlasGL, AtlasesReleasedByAPurgeHandlerStayValidUntilThePurgeEnds)
{
    // bystander uses an 18-point outlined atlas, other a 40-point one spread over several pages,
    // purged a 64-point one.
    auto bystander = std::make_unique<AtlasHolder>(config(18, false, 1), u"abc");
    auto other = std::make_unique<AtlasHolder>(config(40), unitsWithGlyphs(kDejaVuSans, 400));
    AtlasHolder purged(config(64), unitsWithGlyphs(kDejaVuSans, 300));
    ASSERT_GT(other->atlas()->getTextures().size(), 1u);
    // The game may drop other labels (and their atlases) while one purges.
    purged.onPurge = [&] {
        bystander.reset();
        other.reset();
    };
    // Both other holders are destroyed during the purge dispatch, releasing their atlases
    // mid-dispatch; afterwards only purged's new atlas stays cached.
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(purged.resets, 1);
    EXPECT_TRUE(purged.showsText());
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
}

TEST_F(FontAtlasGL, LettersReachTheFaceThroughItsEncoding)
{
    TempDir dir;
    // The font bytes are rewritten with a different charmap encoding and saved into a temporary
    // directory for each case.
    const std::string font = readFile(kDejaVuSans);
    struct Case {
        const char* what;
        std::string path;
        bool rendered;
    };
    const std::vector<Case> cases = {
        // Units below 256 keep their code in a GB2312 map.
        {"GB2312", dir.write("prc.ttf", fontWithCharmapsAs(font, 3, 3)), true},
        // Any other encoding gets no glyphs at all.
        {"Shift-JIS", dir.write("sjis.ttf", fontWithCharmapsAs(font, 3, 2)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTFConfig config(c.path, 24);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
        ASSERT_NE(atlas, nullptr);
        // When no glyph is found prepareLetterDefinitions returns false, and the lookup for A then
        // fails as well.
        EXPECT_EQ(atlas->prepareLetterDefinitions(u"AB"), c.rendered);
        FontLetterDefinition a;
        EXPECT_EQ(atlas->getLetterDefinitionForChar(u'A', a), c.rendered);
        if (c.rendered) {
            EXPECT_TRUE(a.validDefinition);
            EXPECT_GT(a.width, 0.0f);
        }
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}
