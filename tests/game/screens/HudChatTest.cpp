/*
 * Checks ParseChatChannelNumber against a table: leading spaces and a sign are accepted and
 * reading stops at the first non-digit, while empty, non-numeric or beyond-int32 texts give 0.
 */
#include "game/screens/HudChat.h"

#include <gtest/gtest.h>

#include <string>

TEST(HudChatChannel, TheNumberAfterTheHashIsReadWithItsRangeChecked)
{
    struct Case {
        const char* text;
        int32_t channel;
    };
    const Case cases[] = {
        {"3 hello", 3},  {"8 hi", 8},   {"11", 11},         {"  5 x", 5},        {"+6 x", 6},
        {"-2 x", -2},    {"", 0},        {" ", 0},           {"x3 hello", 0},     {"2147483647", 2147483647},
        {"2147483648 overflow", 0},      {"99999999999999999999 x", 0},            {"4x", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseChatChannelNumber(c.text), c.channel) << '"' << c.text << '"';
}
