#include "game/render3d/TokenParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TokenParser, ParseTokenSkipsBlanksAndCommentsAndGroupsQuotes)
{
    struct Case {
        std::string text;
        std::string token;
        // What the cursor stands on afterwards; null when it became null.
        const char* rest;
    };
    const Case cases[] = {
        {"  // a comment\n\t word rest", "word", " rest"},
        {"\"two words\" next", "two words", " next"},
        {"   \t\n  ", "", nullptr},
        {"\"\"after", "", "after"},
        {"\"unclosed quote", "unclosed quote", ""},
        {"last", "last", ""},
        // Bytes from 0x80 up separate tokens: a Cyrillic word falls apart.
        {"ab\xd0\xb4\xd0\xb0" "cd", "ab", "\xd0\xb4\xd0\xb0" "cd"},
        {"\"\xd0\xb4\xd0\xb0\" x", "\xd0\xb4\xd0\xb0", " x"},
        {"//only a comment", "", nullptr},
        {"", "", nullptr},
        // Two quotes at the end are still a token: the cursor stays on the end.
        {"\"\"", "", ""},
        // Neither "//" inside a word nor ";" ends a token.
        {"http://host/page", "http://host/page", ""},
        {"a;b c", "a;b", " c"},
        {"one\x01two", "one", "\x01two"},
        {"two\x7Fthree x", "two\x7Fthree", " x"},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text.c_str();
        const std::string token = ParseToken(&cursor);
        EXPECT_EQ(token, c.token) << c.text;
        if (c.rest)
            EXPECT_STREQ(cursor, c.rest) << c.text;
        else
            EXPECT_EQ(cursor, nullptr) << c.text;
    }
    const char* none = nullptr;
    EXPECT_STREQ(ParseToken(&none), "");
    EXPECT_STREQ(ParseToken(nullptr), "");
}

TEST(TokenParser, LongTokensKeepTheirFirst1023Characters)
{
    const std::string text = std::string(1500, 'x') + " y";
    const char* cursor = text.c_str();
    EXPECT_EQ(std::string(ParseToken(&cursor)), std::string(1023, 'x'));
    EXPECT_EQ(std::string(ParseToken(&cursor)), "y");
}

TEST(TokenParser, TheCursorReadsTokensUpToTheEnd)
{
    const std::string text = "a \"\" 2.5 nan 1e30 // c\n-4.9";
    TokenCursor tokens(text);
    EXPECT_EQ(tokens.Next(), "a");
    std::string token = "x";
    EXPECT_TRUE(tokens.Next(token));
    EXPECT_EQ(token, "");
    EXPECT_EQ(tokens.NextNumber(), 2.5f);
    EXPECT_EQ(tokens.NextNumber(), 0.0f);
    EXPECT_EQ(tokens.NextInteger(), 2147483647);
    EXPECT_EQ(tokens.NextInteger(), -4);
    EXPECT_FALSE(tokens.Next(token));
    EXPECT_TRUE(tokens.AtEnd());
    EXPECT_TRUE(IsWord("SHADER", "shader"));
}

} // namespace
