/*
 * Tests UTF-8 and UTF-16 conversion in both directions, including a character beyond U+FFFF that
 * needs a surrogate pair.
 */
#include "game/base/WideText.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideText, TextConvertsBothWays)
{
    const struct {
        std::string narrow;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"Korvant", u"Korvant"},
        {"Корвант", u"Корвант"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(WideToUtf8(c.wide), c.narrow) << c.narrow;
    }
}

TEST(WideText, IllFormedTextDoesNotVanish)
{
    // An invalid byte becomes U+FFFD, while a lone high surrogate converts to empty text.
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800')), "");
}
