/*
 * Checks BitmapDC font selection and measurement: setFont takes either a face name or a font file
 * path resolved through the FileUtils search paths, and sizeWithText returns the width and height
 * of text wrapped at a pixel limit, where 0 means no limit. Widths of the same text under
 * different fonts show which font is active.
 */
#include "engine/platform/BitmapDC.h"

#include "engine/platform/FileUtils.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace engine;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

// Installed with fonts-dejavu-core.
constexpr char kSerifFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A limit of 0 measures the text on a single line, as MeasuresLinesAndWrapsAtTheLimit shows.
int64_t widthOf(BitmapDC& dc, const std::u16string& text)
{
    return dc.sizeWithText(text, 0).width;
}

} // namespace

// The serif font is copied under another name, so a match on that name can come only from the file
// path and not from the installed face; the two reference widths must differ for the comparisons
// to mean anything.
TEST(BitmapDC, UsesAFontFileByPathUntilAnotherFaceIsAsked)
{
    TempDir dir;
    const std::string serif = readFile(kSerifFile);
    ASSERT_FALSE(serif.empty());
    const std::string path = dir.write("fonts/myserif.ttf", serif);
    // FileUtils is a singleton, so these search paths stay set for later tests in the process, and
    // the next test clears them.
    FileUtils::getInstance()->setSearchPaths({dir.path()});

    BitmapDC dc;
    ASSERT_TRUE(dc.setFont("DejaVu Serif", 20));
    const int64_t serifWidth = widthOf(dc, u"Hello world");
    ASSERT_TRUE(dc.setFont("DejaVu Sans", 20));
    const int64_t sansWidth = widthOf(dc, u"Hello world");
    ASSERT_NE(serifWidth, sansWidth);

    EXPECT_TRUE(dc.setFont("fonts/myserif.ttf", 20));
    EXPECT_EQ(dc.getFontFilePath(), path);
    EXPECT_EQ(widthOf(dc, u"Hello world"), serifWidth);
    // The same face name and size keep the file's font.
    EXPECT_TRUE(dc.setFont("myserif", 20));
    EXPECT_EQ(dc.getFontFilePath(), path);

    EXPECT_TRUE(dc.setFont("DejaVu Sans", 20));
    // Asking for another face drops the file path, which then reads as empty.
    EXPECT_TRUE(dc.getFontFilePath().empty());
    EXPECT_EQ(widthOf(dc, u"Hello world"), sansWidth);
}

// With the search paths cleared the relative path cannot resolve: setFont reports false, yet it
// leaves a font that still measures text.
TEST(BitmapDC, MissingFontFileFallsBackToTheMatchedFace)
{
    FileUtils::getInstance()->setSearchPaths({});
    BitmapDC dc;
    EXPECT_FALSE(dc.setFont("fonts/korvant-missing.ttf", 20));
    EXPECT_TRUE(dc.getFontFilePath().empty());
    EXPECT_GT(widthOf(dc, u"Hello"), 0);
}

TEST(BitmapDC, MeasuresLinesAndWrapsAtTheLimit)
{
    BitmapDC dc;
    ASSERT_TRUE(dc.setFont("DejaVu Sans", 20));
    const BitmapDC::Extent one = dc.sizeWithText(u"aaa", 0);
    ASSERT_GT(one.height, 0);
    const int64_t space = widthOf(dc, u" ");

    EXPECT_EQ(dc.sizeWithText(u"", 100).width, 0);
    EXPECT_EQ(dc.sizeWithText(u"", 100).height, 0);
    // Widths add up as two words plus one space, so the limits below sit exactly at, and one pixel
    // under, the line's width.
    EXPECT_EQ(dc.sizeWithText(u"aaa aaa", 0).width, 2 * one.width + space);
    EXPECT_EQ(dc.sizeWithText(u"aaa aaa", 2 * one.width + space).height, one.height);
    const BitmapDC::Extent wrapped = dc.sizeWithText(u"aaa aaa", 2 * one.width + space - 1);
    // The space at the break is not counted in the wrapped line's width.
    EXPECT_EQ(wrapped.width, one.width);
    EXPECT_EQ(wrapped.height, 2 * one.height);
    // A limit of 1 breaks at every space but never inside a word.
    EXPECT_EQ(dc.sizeWithText(u"aaa aaa aaa", 1).height, 3 * one.height);
    EXPECT_EQ(dc.sizeWithText(u"aaa aaa aaa", 1).width, one.width);
    // Leading spaces of a line stay.
    EXPECT_EQ(dc.sizeWithText(u"  aaa", 1).width, 2 * space + one.width);
}

// Size 0 measures the same as kStockFontHeight, and a larger size measures taller.
TEST(BitmapDC, SizeZeroTakesTheDefaultHeight)
{
    BitmapDC dc;
    ASSERT_TRUE(dc.setFont("", 0));
    const BitmapDC::Extent stock = dc.sizeWithText(u"A", 0);
    ASSERT_TRUE(dc.setFont("", BitmapDC::kStockFontHeight));
    EXPECT_EQ(dc.sizeWithText(u"A", 0).height, stock.height);
    ASSERT_TRUE(dc.setFont("", 40));
    EXPECT_GT(dc.sizeWithText(u"A", 0).height, stock.height);
}
