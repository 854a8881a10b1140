#include "engine/2d/FontFreeType.h"

#include "engine/2d/FontAtlas.h"
#include "tests/engine/2d/FontFixtures.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

struct FontDeleter {
    void operator()(FontFreeType* font) const { font->release(); }
};
using FontPtr = std::unique_ptr<FontFreeType, FontDeleter>;

FontPtr makeFont(int size, bool distanceField = false, int outline = 0, const std::string& path = kDejaVuSans)
{
    return FontPtr(FontFreeType::create(path, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline));
}

struct Glyph {
    std::vector<unsigned char> pixels;
    long width = 0;
    long height = 0;
    Rect rect;
    int xAdvance = 0;
};

// The glyph image of a font that is not outlined (FreeType's own buffer, copied).
Glyph plainGlyph(FontFreeType& font, unsigned long code)
{
    Glyph glyph;
    const unsigned char* bitmap = font.getGlyphBitmap(code, glyph.width, glyph.height, glyph.rect, glyph.xAdvance);
    if (bitmap)
        glyph.pixels.assign(bitmap, bitmap + glyph.width * glyph.height);
    return glyph;
}

long sum(const std::vector<unsigned char>& pixels, size_t start, size_t step)
{
    long total = 0;
    for (size_t i = start; i < pixels.size(); i += step)
        total += pixels[i];
    return total;
}

// The distance field a brute-force search gives: the edge is where the
// coverage crosses one half, found between every two neighbouring pixel
// centres by linear interpolation; every pixel gets its distance to the
// nearest such point, 16 levels per pixel around 128 (higher inside). The
// glyph sits as the font places it: 3 columns in, at the top.
std::vector<int> bruteForceField(const std::vector<unsigned char>& img, long width, long height)
{
    const long w = width + 6;
    const long h = height + 6;
    std::vector<double> coverage(static_cast<size_t>(w * h), 0.0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y * w + x + 3)] = img[static_cast<size_t>(y * width + x)] / 255.0;
    auto at = [&](long x, long y) { return coverage[static_cast<size_t>(y * w + x)]; };

    std::vector<std::pair<double, double>> edge;
    auto cross = [&](long x0, long y0, long x1, long y1) {
        const double a = at(x0, y0);
        const double b = at(x1, y1);
        if ((a >= 0.5) == (b >= 0.5))
            return;
        const double t = (0.5 - a) / (b - a);
        edge.emplace_back(double(x0) + t * double(x1 - x0), double(y0) + t * double(y1 - y0));
    };
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            if (x + 1 < w)
                cross(x, y, x + 1, y);
            if (y + 1 < h)
                cross(x, y, x, y + 1);
        }
    }

    std::vector<int> field(static_cast<size_t>(w * h));
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            double best = 1e9;
            for (const auto& [ex, ey] : edge)
                best = std::min(best, std::hypot(ex - double(x), ey - double(y)));
            const double value = at(x, y) >= 0.5 ? 128.0 + best * 16.0 : 128.0 - best * 16.0;
            field[static_cast<size_t>(y * w + x)] = static_cast<int>(std::clamp(value, 0.0, 255.0));
        }
    }
    return field;
}

} // namespace

TEST(FontFreeType, RendersALetterWithALineHeight)
{
    FontPtr font = makeFont(32);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getFontMaxHeight(), 32);
    EXPECT_GT(font->getFontAscender(), 0);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_UNICODE);

    const Glyph a = plainGlyph(*font, 'A');
    ASSERT_GT(a.width, 0);
    ASSERT_GT(a.height, 0);
    EXPECT_GT(sum(a.pixels, 0, 1), 0);
    EXPECT_GT(a.xAdvance, 0);
    // The top bearing is above the baseline: the rectangle's y is negative.
    EXPECT_LT(a.rect.origin.y, 0.0f);
    EXPECT_NEAR(a.rect.size.width, static_cast<float>(a.width), 2.0f);

    const Glyph space = plainGlyph(*font, ' ');
    EXPECT_EQ(space.width * space.height, 0);
    EXPECT_GT(space.xAdvance, 0);
}

TEST(FontFreeType, GlyphsFarLargerThanAnAtlasPageAreRefusedUnrendered)
{
    // 16 units per em (the fewest FreeType takes) make DejaVu's letters some
    // 11000 pixels tall at 120 points: FreeType would clear a bitmap of
    // over 100 MB for each.
    TempDir dir;
    const std::string path = dir.write("huge.ttf", fontWithUnitsPerEm(readFile(kDejaVuSans), 16));
    for (int outline : {0, 2}) {
        SCOPED_TRACE(outline);
        FontPtr font = makeFont(120, false, outline, path);
        ASSERT_NE(font, nullptr);
        AllocationWatch watch;
        Glyph m;
        unsigned char* bitmap = font->getGlyphBitmap('M', m.width, m.height, m.rect, m.xAdvance);
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(m.rect.size.width, 0.0f);
        EXPECT_EQ(m.xAdvance, 0);
        EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";
    }

    // Larger than a page, within two: drawn (and clipped by the atlas).
    FontPtr large = makeFont(1000);
    ASSERT_NE(large, nullptr);
    const Glyph m = plainGlyph(*large, 'M');
    EXPECT_GT(m.width, FontAtlas::CacheTextureWidth);
    EXPECT_GT(m.xAdvance, 0);
}

TEST(FontFreeType, AnOutlinedFontThatOutlivesTheLibraryLeaksNoStroker)
{
    // The director shuts the library down while labels may still hold their
    // fonts; the leak checker sees the stroker otherwise.
    FontPtr font = makeFont(12, false, 1);
    ASSERT_NE(font, nullptr);
    FontFreeType::shutdownFreeType();
    font.reset();
    FontPtr again = makeFont(12, false, 1);
    EXPECT_NE(again, nullptr);
}

TEST(FontFreeType, FontFilesAreLoadedOncePerPath)
{
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(kDejaVuSans), 0);
    {
        FontPtr small = makeFont(12);
        FontPtr large = makeFont(40);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(FontFreeType::getFontDataReferenceCount(kDejaVuSans), 2);
        EXPECT_LT(small->getFontMaxHeight(), large->getFontMaxHeight());
    }
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(kDejaVuSans), 0);
}

TEST(FontFreeType, FilesThatAreNotFontsGiveNoFont)
{
    TempDir dir;
    const std::vector<std::string> paths = {
        dir.path() + "missing.ttf",
        dir.write("empty.ttf", ""),
        dir.write("junk.ttf", "this is not a font at all, only text"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(makeFont(20, false, 0, path), nullptr);
        EXPECT_EQ(FontFreeType::getFontDataReferenceCount(path), 0);
    }
}

TEST(FontFreeType, AFaceWithoutAUnicodeMapUsesItsFirstOtherMap)
{
    TempDir dir;
    const std::string path = dir.write("prc.ttf", fontWithCharmapsAs(readFile(kDejaVuSans), 3, 3));
    FontPtr font = makeFont(24, false, 0, path);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_PRC);
    // Codes below 256 are the same in both maps.
    EXPECT_GT(plainGlyph(*font, 'A').width, 0);
}

TEST(FontFreeType, KerningPairsComeFromTheFace)
{
    FontPtr font = makeFont(40);
    ASSERT_NE(font, nullptr);
    const int av = font->getHorizontalKerningForChars('A', 'V');
    EXPECT_LT(av, 0);
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 0x4E2D), 0); // no glyph, no kerning

    int count = -1;
    std::unique_ptr<int[]> kernings = font->getHorizontalKerningForTextUTF16(u"xAV", count);
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kernings[0], 0);
    EXPECT_EQ(kernings[1], font->getHorizontalKerningForChars('x', 'A'));
    EXPECT_EQ(kernings[2], av);

    kernings = font->getHorizontalKerningForTextUTF16(u"A", count);
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kernings[0], 0);

    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(FontFreeType, RememberedKerningKeepsEachPairApart)
{
    FontPtr font = makeFont(40);
    FontPtr fresh = makeFont(40);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(fresh, nullptr);
    const int to = font->getHorizontalKerningForChars('T', 'o');
    const int ot = fresh->getHorizontalKerningForChars('o', 'T');
    ASSERT_NE(to, ot);
    // The reversed pair is a pair of its own.
    EXPECT_EQ(font->getHorizontalKerningForChars('o', 'T'), ot);
    EXPECT_EQ(font->getHorizontalKerningForChars('T', 'o'), to);

    // More distinct pairs than are remembered: the answers stay the same.
    for (char16_t first = 0x20; first < 0x20 + 160; ++first) {
        for (char16_t second = 0x20; second < 0x20 + 160; ++second)
            font->getHorizontalKerningForChars(first, second);
    }
    EXPECT_EQ(font->getHorizontalKerningForChars('T', 'o'), to);
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 'V'), fresh->getHorizontalKerningForChars('A', 'V'));
}

TEST(FontFreeType, GlyphCollectionsHoldTheirCharacters)
{
    FontPtr font(FontFreeType::create(kDejaVuSans, 12, GlyphCollection::NEHE, nullptr));
    ASSERT_NE(font, nullptr);
    const std::string nehe = font->getCurrentGlyphCollection();
    EXPECT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.substr(0, 3), "!\"#");
    EXPECT_EQ(nehe.back(), ' ');

    FontPtr ascii(FontFreeType::create(kDejaVuSans, 12, GlyphCollection::ASCII, nullptr));
    ASSERT_NE(ascii, nullptr);
    const std::string text = ascii->getCurrentGlyphCollection();
    EXPECT_EQ(text.size(), 94u + 94u * 2u + 1u);
    EXPECT_EQ(text.substr(0, 3), "\"!#");
    EXPECT_EQ(text.substr(94, 2), "\xC2\xA1");
    EXPECT_EQ(text.substr(text.size() - 3), "\xC3\xBE ");

    FontPtr custom(FontFreeType::create(kDejaVuSans, 12, GlyphCollection::CUSTOM, "abc"));
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(custom->getCurrentGlyphCollection(), "abc");
    EXPECT_EQ(makeFont(12)->getCurrentGlyphCollection(), nullptr);
}

TEST(FontFreeType, OutlinedGlyphHasTheOutlineFirstAndTheGlyphSecond)
{
    FontPtr plain = makeFont(32);
    FontPtr outlined = makeFont(32, false, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_FLOAT_EQ(outlined->getOutlineSize(), 2.0f);

    const Glyph glyph = plainGlyph(*plain, 'O');
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    unsigned char* blend = outlined->getGlyphBitmap('O', width, height, rect, advance);
    ASSERT_NE(blend, nullptr);
    std::vector<unsigned char> pixels(blend, blend + width * height * 2);
    std::free(blend);

    // The outline reaches about two pixels beyond the glyph on each side.
    EXPECT_GE(width, glyph.width + 2);
    EXPECT_LE(width, glyph.width + 6);
    EXPECT_GE(height, glyph.height + 2);
    EXPECT_EQ(rect.size.width, static_cast<float>(width));
    EXPECT_EQ(rect.size.height, static_cast<float>(height));
    EXPECT_EQ(advance, glyph.xAdvance);

    // The second byte is the plain glyph, placed inside the blend.
    EXPECT_EQ(sum(pixels, 1, 2), sum(glyph.pixels, 0, 1));
    EXPECT_GT(sum(pixels, 0, 2), sum(pixels, 1, 2));
    // Where the glyph is solid the outline's stroke covers it as well.
    long solid = 0;
    long covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 2) {
        if (pixels[i + 1] == 255) {
            ++solid;
            covered += pixels[i] > 0;
        }
    }
    ASSERT_GT(solid, 0);
    EXPECT_EQ(covered, solid);
}

TEST(FontFreeType, OutlinedPageBlockIsTwoBytesPerPixel)
{
    FontPtr outlined = makeFont(20, false, 1);
    ASSERT_NE(outlined, nullptr);
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    unsigned char* blend = outlined->getGlyphBitmap('H', width, height, rect, advance);
    ASSERT_NE(blend, nullptr);
    const std::vector<unsigned char> expected(blend, blend + width * height * 2);

    std::vector<unsigned char> page(512 * 512 * 2, 7);
    outlined->renderCharAt(page.data(), 10, 20, blend, width, height); // frees blend
    for (long y = 0; y < 512; ++y) {
        for (long x = 0; x < 512; ++x) {
            const bool inBlock = x >= 10 && x < 10 + width && y >= 20 && y < 20 + height;
            for (int c = 0; c < 2; ++c) {
                const unsigned char value = page[static_cast<size_t>((y * 512 + x) * 2 + c)];
                if (inBlock)
                    ASSERT_EQ(value, expected[static_cast<size_t>(((y - 20) * width + (x - 10)) * 2 + c)]);
                else
                    ASSERT_EQ(value, 7) << x << "," << y;
            }
        }
    }
}

TEST(FontFreeType, DistanceFieldGlyphIsSixPixelsLargerAndMatchesABruteForceTransform)
{
    FontPtr font = makeFont(32, true);
    ASSERT_NE(font, nullptr);
    const Glyph glyph = plainGlyph(*font, 'A');
    ASSERT_GT(glyph.width, 0);
    const long w = glyph.width + 6;
    const long h = glyph.height + 6;

    std::vector<unsigned char> page(512 * 512, 7);
    std::vector<unsigned char> bitmap = glyph.pixels;
    font->renderCharAt(page.data(), 30, 40, bitmap.data(), glyph.width, glyph.height);
    long written = 0;
    for (long y = 0; y < 512; ++y)
        for (long x = 0; x < 512; ++x)
            if (!(x >= 30 && x < 30 + w && y >= 40 && y < 40 + h))
                ASSERT_EQ(page[static_cast<size_t>(y * 512 + x)], 7) << x << "," << y;
            else
                ++written;
    EXPECT_EQ(written, w * h);

    const std::vector<int> reference = bruteForceField(glyph.pixels, glyph.width, glyph.height);
    double totalError = 0.0;
    int worst = 0;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const int value = page[static_cast<size_t>((40 + y) * 512 + 30 + x)];
            const int error = std::abs(value - reference[static_cast<size_t>(y * w + x)]);
            totalError += error;
            worst = std::max(worst, error);
        }
    }
    // Within a pixel and a half everywhere (16 levels a pixel), within an
    // eighth of a pixel on average: the transform estimates the edge from the
    // gradient, the search interpolates it between neighbours; they part
    // most in the narrow corners of the glyph.
    EXPECT_LE(worst, 24);
    EXPECT_LT(totalError / double(w * h), 2.0);
}

TEST(FontFreeType, DistanceMapIsSignedAroundTheEdgeAndSaturates)
{
    // A 40 x 20 image: a solid block 20 pixels wide on the left, a half
    // covered column, then nothing.
    const long width = 40;
    const long height = 20;
    std::vector<unsigned char> img(static_cast<size_t>(width * height), 0);
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < 20; ++x)
            img[static_cast<size_t>(y * width + x)] = 255;
        img[static_cast<size_t>(y * width + 20)] = 128;
    }
    unsigned char* map = FontFreeType::makeDistanceMap(img.data(), width, height);
    ASSERT_NE(map, nullptr);
    const long w = width + 6;
    auto at = [&](long x, long y) { return static_cast<int>(map[y * w + x]); };
    // The image's column x is the map's column x + 3.
    EXPECT_NEAR(at(20 + 3, 10), 128, 2); // the half-covered column is the edge
    EXPECT_GT(at(18 + 3, 10), 128);      // inside
    EXPECT_LT(at(22 + 3, 10), 128);      // outside
    EXPECT_NEAR(at(18 + 3, 10) - 128, 128 - at(22 + 3, 10), 2); // symmetric around the edge
    EXPECT_EQ(at(10 + 3, 10), 255);      // ten pixels inside
    EXPECT_EQ(at(w - 1, 10), 0);         // twenty pixels outside
    std::free(map);
}

TEST(GB2312Conversion, UnitsBelow256StayAndOthersBecomeTwoByteCodes)
{
    const auto codes = FontAtlas::conversionU16TOGB2312(u"A\u4E2D\u0E01A\u00B7z");
    const std::vector<std::pair<char16_t, unsigned>> expected = {
        {u'A', 0x41u}, {u'\u4E2D', 0xD6D0u}, {u'\u00B7', 0xB7u}, {u'z', 0x7Au}};
    EXPECT_EQ(codes, expected);
}
