/*
 * Checks utils::atof against a table of inputs and against a comma-decimal locale. The table pins
 * how it reads a leading number: at most seven fraction digits, cut rather than rounded, only the
 * first 255 characters, and trailing text ignored. The locale test builds a German locale with
 * localedef into a temporary folder. It loads the locale with newLocaleFrom, which points LOCPATH
 * at that folder for the one newlocale call only. It then makes the locale current on this thread
 * while strtod and atof read the same text.
 */
#include "engine/base/Utils.h"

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

namespace {

// The C library keeps the parsed LOCPATH of a newlocale call for good.
locale_t newLocaleFrom(const std::string& folder, const char* name)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keepLeakCheckerQuiet;
#endif
    const char* oldPath = std::getenv("LOCPATH");
    // The old value is copied before setenv, because the string getenv returned may change or go
    // away once the variable is set again.
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("LOCPATH", folder.c_str(), 1);
    locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    return locale;
}

} // namespace

TEST(Utils, AtofKeepsSevenFractionDigitsAndStopsAtTrailingText)
{
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {"3.14159265358979", 3.1415926},
        {"1.5 123", 1.5},
        {"4.5.0 build 2048", 4.5},
        {"1.99999999", 1.9999999},
        {"  -2.25e2x", -225.0},
        {"+7", 7.0},
        {"42", 42.0},
        {"abc", 0.0},
        {"", 0.0},
        {"12345678.123456789", 12345678.1234567},
        // Only the first 255 characters take part.
        {std::string(300, '1'), std::strtod(std::string(255, '1').c_str(), nullptr)},
        // A '.' at 247 still leaves room for the cut; at 248 the buffer's end cuts first.
        {std::string(247, '0') + ".123456789", 0.1234567},
        {std::string(248, '0') + ".123456789", 0.123456},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, so the 300-character cases stay
        // readable.
        SCOPED_TRACE(c.text.substr(0, 40));
        // The comparison is exact, so each expected value must be the very double that the cut
        // text reads as: "3.14159265358979" is read as "3.1415926".
        EXPECT_EQ(utils::atof(c.text.c_str()), c.expected);
    }
    EXPECT_EQ(utils::atof(nullptr), 0.0);
}

TEST(Utils, AtofIgnoresCommaDecimalLocale)
{
    engine::testing::TempDir dir;
    const std::string localeDir = dir.path() + "de_DE.UTF-8";
    // A host without localedef skips the test rather than failing it.
    if (std::system("command -v localedef >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "localedef is not available";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + localeDir + "' >/dev/null 2>&1";
    std::system(command.c_str());
    struct stat info {};
    ASSERT_EQ(stat((localeDir + "/LC_NUMERIC").c_str(), &info), 0) << "localedef made no locale";

    locale_t german = newLocaleFrom(dir.path(), "de_DE.UTF-8");
    ASSERT_NE(german, static_cast<locale_t>(nullptr));

    const locale_t previous = uselocale(german);
    // The locale really reads a comma: the C library stops at the '.'.
    const double libraryValue = std::strtod("2.5", nullptr);
    const double value = utils::atof("2.5");
    uselocale(previous);
    freelocale(german);

    // With a comma as the decimal separator, strtod reads "2" and stops at '.', so 2.0 proves the
    // locale is in force while atof still gives 2.5.
    EXPECT_EQ(libraryValue, 2.0);
    EXPECT_EQ(value, 2.5);
}
