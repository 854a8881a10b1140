/*
 * Checks two string helpers against tables of cases. StringCopyBounded must leave a terminated
 * copy cut to n - 1 characters, treat a null source as empty, and write nothing when n is 0.
 * ParseFloat must read only the leading number and return 0 where no number starts the text, even
 * when the numeric locale uses a comma.
 */
#include "game/world/ToolkitStrings.h"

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
    const Case cases[] = {
        {"shader", 7, "shader"}, // length + 1 copies all
        {"shader", 4, "sha"},
        {"shader", 1, ""},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char destination[8];
        // Filling with 'x' first makes a missing terminator show up as extra characters instead of
        // an accidental match.
        std::memset(destination, 'x', sizeof(destination));
        StringCopyBounded(c.source, destination, c.n);
        EXPECT_EQ(std::string(destination), c.expected);
    }
    char untouched[2] = {'x', 'y'};
    StringCopyBounded("abc", untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(ToolkitStrings, ParseFloatReadsTheLeadingNumberWhateverTheLocale)
{
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"1.5", 1.5f},   {"  -2.25xyz", -2.25f}, {"+3", 3.0f}, {"1e2", 100.0f}, {".5", 0.5f},
        {"abc", 0.0f},   {"", 0.0f},             {nullptr, 0.0f}, {"+-1", 0.0f}, {"7,5", 7.0f},
    };
    // A locale whose decimal separator is a comma, where one is installed.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8", "C"}) {
        if (std::setlocale(LC_NUMERIC, locale))
            break;
    }
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParseFloat(c.text), c.expected) << (c.text ? c.text : "null");
    // previous is copied into a string because the pointer setlocale returns may be overwritten by
    // the later calls.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
