/*
 * Tests the toolkit's C-string helpers. The bounded copy leaves a terminator whenever the size is
 * non-zero. The number parsers read leading values the way scanf would and return either the value
 * or how many values were read, with zero when nothing reads.
 */
#include "game/base/ToolkitStrings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

TEST(ToolkitStrings, StringCopyBoundedAlwaysTerminates)
{
    struct Case {
        const char* source;
        size_t n;
        std::string expected;
    };
    // n is the destination size: at most n − 1 characters are copied, then a zero, so 4 gives
    // "sha" and 1 gives empty text. A null source also gives empty text.
    const Case cases[] = {
        {"shader", 7, "shader"}, // length + 1 copies all
        {"shader", 4, "sha"},
        {"shader", 1, ""},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char destination[8];
        std::memset(destination, 'x', sizeof(destination));
        StringCopyBounded(c.source, destination, c.n);
        EXPECT_EQ(std::string(destination), c.expected);
    }
    char untouched[2] = {'x', 'y'};
    // With a size of 0 nothing is written, not even a terminator.
    StringCopyBounded("abc", untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(ToolkitStrings, ParseFloatReadsTheLeadingNumberWhateverTheLocale)
{
    struct Case {
        const char* text;
        float expected;
    };
    // "7,5" gives 7 even under a locale whose decimal separator is a comma, so parsing does not
    // follow the locale. "+-1" and text with no leading number give 0.
    const Case cases[] = {
        {"1.5", 1.5f},   {"  -2.25xyz", -2.25f}, {"+3", 3.0f}, {"1e2", 100.0f}, {".5", 0.5f},
        {"abc", 0.0f},   {"", 0.0f},             {nullptr, 0.0f}, {"+-1", 0.0f}, {"7,5", 7.0f},
    };
    // A locale whose decimal separator is a comma, where one is installed.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The first locale that can be set is used; "C" comes last, so the test still runs where
    // neither of the others is installed.
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8", "C"}) {
        if (std::setlocale(LC_NUMERIC, locale))
            break;
    }
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParseFloat(c.text), c.expected) << (c.text ? c.text : "null");
    // The saved setting is restored, so later tests see the earlier numeric locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ToolkitStrings, NumberRunsReadAsScanfWouldAndKeepWhatTheyDoNotReach)
{
    struct Case {
        const char* text;
        size_t read;
        float values[4];
    };
    // Parsing stops at the first token that is not a number, and the slots past the returned count
    // keep their −1. "7, 8" stops at the comma after one value.
    const Case floats[] = {
        {"255 128 0 255", 4, {255, 128, 0, 255}},
        {"  1.5\t-2 3e1 4 5", 4, {1.5f, -2, 30, 4}},
        {"7 8", 2, {7, 8, -1, -1}},
        {"7, 8", 1, {7, -1, -1, -1}},
        {"x 1", 0, {-1, -1, -1, -1}},
        {"", 0, {-1, -1, -1, -1}},
        {nullptr, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : floats) {
        float values[4] = {-1, -1, -1, -1};
        EXPECT_EQ(ParseFloats(c.text, values, 4), c.read) << (c.text ? c.text : "null");
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << (c.text ? c.text : "null") << " " << i;
    }

    struct IntCase {
        const char* text;
        size_t read;
        int32_t values[3];
    };
    // Integers saturate at the int32 limits, a fraction stops at the point ("6.9" gives 6), digits
    // followed by letters give one value, and a lone '-' reads nothing.
    const IntCase ints[] = {
        {"200 120 60", 3, {200, 120, 60}},
        {"+4 -5 6.9", 3, {4, -5, 6}},
        {"99999999999 -99999999999", 2, {2147483647, -2147483647 - 1, -1}},
        {"12abc 3", 1, {12, -1, -1}},
        {"- 1", 0, {-1, -1, -1}},
    };
    for (const IntCase& c : ints) {
        int32_t values[3] = {-1, -1, -1};
        EXPECT_EQ(ParseInts(c.text, values, 3), c.read) << c.text;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.values[i]) << c.text << " " << i;
    }
    // Leading space is skipped and reading stops at the first non-digit. No leading number, or
    // null text, gives 0.
    EXPECT_EQ(ParseInt(" 42x"), 42);
    EXPECT_EQ(ParseInt("x42"), 0);
    EXPECT_EQ(ParseInt(nullptr), 0);
}

} // namespace
