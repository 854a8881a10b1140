/*
 * Tests the file name check and the maker. A name is plain when it is one non-empty path component
 * with no "..", no slash or backslash, and no control character, zero byte or DEL. Letters beyond
 * ASCII are allowed. The maker turns each offending character into '_', gives "_" for empty text,
 * cuts the result to 200 characters, and its output passes the check in every case.
 */
#include "game/base/PlainFileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlainFileName, OnlyOneHarmlessPathComponentIsPlain)
{
    const struct {
        std::string text;
        bool plain;
    } cases[] = {
        {"Korvant", true},   {"Корвант", true}, {"a.b", true},   {".hidden", true}, {"", false},
        {"..", false},       {"../x", false},    {"a..b", false}, {"a/b", false},    {"/abs", false},
        {"a\\b", false},     {"a\nb", false},    {"tab\t", false}, {std::string("nul\0x", 5), false},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFileName(c.text), c.plain) << c.text;
}

TEST(PlainFileName, MakingTextPlainReplacesWhatIsNot)
{
    // Each dot of a ".." run and each slash becomes '_': "../../" gives six underscores before
    // "etc_passwd", while the single dot in "v1.2" stays.
    const struct {
        std::string text;
        std::string plain;
    } cases[] = {
        {"Private message", "Private message"},
        {"", "_"},
        {"..", "__"},
        {"../../etc/passwd", "______etc_passwd"},
        {"a...b", "a___b"},
        {"v1.2", "v1.2"},
        {"line\nbreak", "line_break"},
        {"back\\slash", "back_slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToPlainFileName(c.text), c.plain) << c.text;
        EXPECT_TRUE(IsPlainFileName(ToPlainFileName(c.text))) << c.text;
    }
    // 1000 characters are cut to 200.
    EXPECT_EQ(ToPlainFileName(std::string(1000, 'x')).size(), 200u);
}
