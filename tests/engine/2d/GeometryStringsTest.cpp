/*
 * Checks that point and size text of the form {x,y} and rect text of the form {{x,y},{w,h}} parse
 * into floats, that any malformed shape reads as all zeros, and that parsing ignores the decimal
 * mark of the current C locale. The locale test builds a comma-decimal locale with localedef in a
 * temporary folder. It switches the calling thread to that locale with uselocale, parses, and
 * restores the previous locale before any assertion runs.
 */
#include "engine/2d/GeometryStrings.h"

#include "tests/support/ExpectRect.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>
#include <string>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;
using engine::testing::expectRect;

namespace {

// A comma-decimal locale built into a temporary folder; null when the
// system cannot build one.
locale_t commaDecimalLocale(const engine::testing::TempDir& dir)
{
    // Without localedef on the PATH no locale can be built, so the caller skips the test rather
    // than failing it.
    if (std::system("command -v localedef >/dev/null 2>&1") != 0)
        return static_cast<locale_t>(nullptr);
    const std::string folder = dir.path() + "de_DE.UTF-8";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "' >/dev/null 2>&1";
    // The exit status is ignored. The stat of LC_NUMERIC below decides whether the build produced
    // the numeric category the test needs.
    std::system(command.c_str());
    struct stat info {};
    if (stat((folder + "/LC_NUMERIC").c_str(), &info) != 0)
        return static_cast<locale_t>(nullptr);

    // The C library keeps the parsed LOCPATH of a newlocale call for good.
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keepLeakCheckerQuiet;
#endif
    // LOCPATH points newlocale at the temporary folder for this one call only. It is removed right
    // after, so later locale lookups in the process use the usual paths again.
    setenv("LOCPATH", dir.path().c_str(), 1);
    locale_t locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    unsetenv("LOCPATH");
    return locale;
}

} // namespace

TEST(GeometryStrings, PointsAndSizesNeedExactlyTwoNonEmptyPiecesInBraces)
{
    // Each case is fed to both parsers. A case expecting zeros means the whole result falls back
    // to (0,0). For example, "{3,}" has an empty second piece and "{3,4,5}" has a third piece,
    // while "abc{1,2}xyz" shows that text outside the braces is skipped.
    const struct {
        const char* text;
        float x;
        float y;
    } cases[] = {
        {"{3,4}", 3, 4},
        {"abc{1,2}xyz", 1, 2},
        {"{ 1.5 , 2x}", 1.5f, 2},
        {"{-7.25,1e2}", -7.25f, 100},
        {"{a,b}", 0, 0},
        {"{3}", 0, 0},
        {"{3,}", 0, 0},
        {"{,4}", 0, 0},
        {"{3,4,5}", 0, 0},
        {"}3,4{", 0, 0},
        {"{{3,4}", 0, 0},
        {"{}", 0, 0},
        {"3,4", 0, 0},
        {"{3,4", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Vec2 point = PointFromString(c.text);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
        const Size size = SizeFromString(c.text);
        EXPECT_EQ(size.width, c.x);
        EXPECT_EQ(size.height, c.y);
    }
}

TEST(GeometryStrings, DecimalsBeyondTheSeventhAreDropped)
{
    // The comparison is exact, so the width must come out as the float nearest to 0.5.
    const Size size = SizeFromString("{0.5000000009,2}");
    EXPECT_EQ(size.width, 0.5f);
    EXPECT_EQ(size.height, 2.0f);
}

TEST(GeometryStrings, RectsNeedAPointAndASizeUpToTheThirdClosingBrace)
{
    expectRect(RectFromString("{{0,0},{32,16}}"), 0, 0, 32, 16);
    expectRect(RectFromString("{{1.5,-2},{3,4}}"), 1.5f, -2, 3, 4);
    expectRect(RectFromString("frame {{ 10 , 20 },{30,40}} tail"), 10, 20, 30, 40);
    // A piece without digits reads 0.
    expectRect(RectFromString("{{a,0},{32,16}}"), 0, 0, 32, 16);

    // Each text lacks a closing brace or the comma between point and size, or has the wrong count
    // of pieces in one pair, so each must give an all-zero rect.
    const char* malformed[] = {
        "",
        "{{0,0},{32,16}",
        "{{0,0}{32,16}}",
        "{{0,0},{32}}",
        "{{0},{32,16}}",
        "{0,0,32,16}",
        "}}}{",
        "{{0,0},{32,16,1}}",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        expectRect(RectFromString(text), 0, 0, 0, 0);
    }
}

TEST(GeometryStrings, ACommaDecimalLocaleChangesNothing)
{
    engine::testing::TempDir dir;
    locale_t german = commaDecimalLocale(dir);
    if (german == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no comma-decimal locale could be built";

    // uselocale changes only this thread's locale. The previous one is kept so it can be put back
    // before freelocale releases the built one.
    const locale_t previous = uselocale(german);
    // strtod follows the thread locale, so a comma-decimal locale stops it at the '.' and it reads
    // 2.0. That value proves the locale took effect before the parser results are judged.
    const double libraryValue = std::strtod("2.5", nullptr);
    const Rect rect = RectFromString("{{0.5,1.25},{32,16}}");
    const Rect malformed = RectFromString("{{0,0},{32,16}");
    const Vec2 point = PointFromString("{2.5,-0.75}");
    uselocale(previous);
    freelocale(german);

    // This is asserted only after the locale is restored, so a failing ASSERT that returns early
    // cannot leave the thread on the freed locale.
    ASSERT_EQ(libraryValue, 2.0) << "the locale does not read a comma";
    expectRect(rect, 0.5f, 1.25f, 32, 16);
    expectRect(malformed, 0, 0, 0, 0);
    EXPECT_EQ(point.x, 2.5f);
    EXPECT_EQ(point.y, -0.75f);
}
