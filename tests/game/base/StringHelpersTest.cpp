/*
 * Tests the string helpers. They cover formatting into a string with a cap of 2047 characters,
 * assigning and appending that accept null, ASCII-only lowering, case-insensitive comparison with
 * null ordered first, and the name check.
 */
#include "game/base/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringHelpers, FormatStringCutsAt2047CharactersAndNullFormatEmpties)
{
    const std::string long3000(3000, 'x');
    std::string text = "before";
    // Formatting 3000 characters keeps the first 2047.
    FormatString(text, "%s", long3000.c_str());
    EXPECT_EQ(text.size(), 2047u);
    EXPECT_EQ(text, std::string(2047, 'x'));

    FormatString(text, nullptr);
    EXPECT_TRUE(text.empty());

    text = "a";
    AppendFormat(text, "%d-%s", 7, "b");
    EXPECT_EQ(text, "a7-b");
    // Appending with a null format leaves the text as it was. A long appended result is also cut
    // to 2047, giving 4 + 2047 characters.
    AppendFormat(text, nullptr);
    EXPECT_EQ(text, "a7-b");
    AppendFormat(text, "%s", long3000.c_str());
    EXPECT_EQ(text.size(), 4u + 2047u);
}

TEST(StringHelpers, AssignAndAppendTreatNullAsNothing)
{
    std::string text = "abc";
    AssignString(text, nullptr);
    EXPECT_TRUE(text.empty());

    text = "abc";
    const char* before = text.c_str();
    // Assigning a string's own buffer to it leaves both the text and the buffer pointer unchanged.
    AssignString(text, text.c_str());
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(text.c_str(), before);

    EXPECT_STREQ(AssignAndGetText(text, "xyz"), "xyz");
    AppendString(text, nullptr);
    AppendString(text, "!");
    EXPECT_EQ(text, "xyz!");
    EXPECT_EQ(MakeString(nullptr), "");
    EXPECT_EQ(MakeString("m"), "m");

    const std::string withZero("ab\0cd", 5);
    // The C-string copy stops at the zero byte, while the equality check compares all five bytes.
    EXPECT_EQ(CopyCString(withZero), "ab");
    EXPECT_TRUE(StringEquals(withZero, std::string("ab\0cd", 5)));
    EXPECT_FALSE(StringEquals(withZero, std::string("ab\0ce", 5)));
    EXPECT_FALSE(StringEquals("ab", "abc"));
}

TEST(StringHelpers, ToLowerInPlaceLowersAsciiOnly)
{
    // Only A–Z change; the bytes above 0x7F pass through untouched.
    std::string text = "GaMe_42 \xD0\x90";
    ToLowerInPlace(text);
    EXPECT_EQ(text, "game_42 \xD0\x90");
}

TEST(StringHelpers, CompareNoCaseOrdersNullFirst)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"Game", "game", 0}, {nullptr, "a", -1}, {"a", nullptr, 1}, {nullptr, nullptr, 0},
        {"abc", "ABD", -1},  {"b", "A", 1},      {"ab", "AbC", -1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        const int result = CompareNoCase(c.a, c.b);
        // Only the sign of the result is compared, so any magnitude passes.
        const int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
}

TEST(StringHelpers, IsValidNameAcceptsTwelveLatinLettersDigitsAndUnderscores)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Valid names have at most 12 characters from A–Z, a–z, 0–9 and '_'. Empty text is valid and
    // null is not, and any byte above 0x7F fails.
    const Case cases[] = {
        {"abCD_019", true},
        {"", true},
        {"abcdefghijkl", true},
        {"abcdefghijklm", false},
        {nullptr, false},
        {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA", false},
        {"ab\xC3\xA9", false},
        {"a b", false},
        {"a-b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidName(c.text), c.valid) << (c.text ? c.text : "null");
}
