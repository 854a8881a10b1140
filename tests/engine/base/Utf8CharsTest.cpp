/*
 * Tests Utf8Chars, which holds text as a sequence of whole UTF-8 characters. Assign splits the
 * bytes into one element per character, and insert and erase work by character index rather than
 * byte offset. Malformed input to assign or insert contributes no characters.
 */
#include "engine/base/Utf8Chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Copies each iterated element into a string, so the split can be compared against an expected
// list.
std::vector<std::string> elements(const Utf8Chars& chars)
{
    return {chars.begin(), chars.end()};
}

} // namespace

TEST(Utf8Chars, AssignSplitsOneElementPerCharacter)
{
    Utf8Chars chars;
    chars.assign("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(elements(chars),
              (std::vector<std::string>{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
    EXPECT_EQ(chars.toString(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8Chars, AssignOfMalformedOrEmptyTextLeavesNoCharacters)
{
    const std::string cases[] = {"", "\xC3\x28", "abc\xE2\x82", "ab\xED\xA0\x80", "\x80"};
    for (const std::string& text : cases) {
        // Starts non-empty, so the test shows that assign drops the old content even when the new
        // text is rejected.
        Utf8Chars chars("old");
        chars.assign(text);
        EXPECT_TRUE(chars.empty());
        EXPECT_EQ(chars.toString(), "");
    }
}

TEST(Utf8Chars, AssignStopsAtFirstZeroByte)
{
    Utf8Chars chars(std::string("ab\0cd", 5));
    EXPECT_EQ(elements(chars), (std::vector<std::string>{"a", "b"}));
}

TEST(Utf8Chars, InsertAtEachPosition)
{
    // Index 3 equals the character count and appends at the end. Index 4 is past it and is
    // refused, leaving text and size unchanged. The two inserted ASCII bytes become two
    // characters, hence size 5.
    const struct {
        size_t index;
        bool ok;
        std::string result;
    } cases[] = {
        {0, true, "xy" "a\xC3\xA9\xE2\x82\xAC"},
        {1, true, "a" "xy" "\xC3\xA9\xE2\x82\xAC"},
        {3, true, "a\xC3\xA9\xE2\x82\xAC" "xy"},
        {4, false, "a\xC3\xA9\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Utf8Chars chars("a\xC3\xA9\xE2\x82\xAC");
        ASSERT_EQ(chars.size(), 3u);
        EXPECT_EQ(chars.insert(c.index, "xy"), c.ok);
        EXPECT_EQ(chars.toString(), c.result);
        EXPECT_EQ(chars.size(), c.ok ? 5u : 3u);
    }
}

TEST(Utf8Chars, InsertOfMalformedTextInsertsNothing)
{
    Utf8Chars chars("ab");
    // Returns true though nothing is inserted: the index is valid, and the malformed text just
    // yields no characters.
    EXPECT_TRUE(chars.insert(1, "\xC3\x28"));
    EXPECT_EQ(chars.toString(), "ab");
}

TEST(Utf8Chars, EraseRemovesOneCharacterInRange)
{
    Utf8Chars chars("a\xC3\xA9\xE2\x82\xAC");
    // Index 3 is one past the last of the three characters, so it is refused.
    EXPECT_FALSE(chars.erase(3));
    EXPECT_TRUE(chars.erase(1));
    EXPECT_EQ(chars.toString(), "a\xE2\x82\xAC");
    EXPECT_TRUE(chars.erase(1));
    EXPECT_TRUE(chars.erase(0));
    EXPECT_FALSE(chars.erase(0));
    EXPECT_TRUE(chars.empty());
}
