/*
 * Checks the text markup helpers against literal strings: stripping escapes, reading and writing
 * colour escapes, finding where links end, collapsing doubled percent signs, cutting UTF-8 text at
 * a byte limit, and a character replacement rule whose entries apply one after another.
 */
#include "game/ui/TextMarkup.h"
#include "game/ui/TextReplace.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextMarkup, StrippingDropsEscapesAndStopsAtTheEnd)
{
    // Each case pairs a marked-up text with the plain text StripTextMarkup must give. An unknown
    // escape letter goes with its backslash ("a\\xb" gives "ab"), and an escape cut off by the end
    // of the text drops everything after it ("open\\c<1 2" gives "open").
    const struct {
        std::string text;
        std::string plain;
    } cases[] = {
        {"plain", "plain"},
        {"\\c<250 80 80>red\\bwhite", "redwhite"},
        {"one\\ntwo", "onetwo"},
        {"a\\xb", "ab"},
        {"end\\", "end"},
        {"open\\c<1 2", "open"},
        {"open\\c", "open"},
        {"see http://x.y/z", "see http://x.y/z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTextMarkup(c.text), c.plain) << c.text;
}

TEST(TextMarkup, ColourEscapesReadUpToThreeNumbersAndWriteThemBack)
{
    // The expected components are on a 0 to 255 scale, so the parsed ones are multiplied by 255
    // before they are compared. Missing numbers read as 0, a fourth is ignored, an oversized one
    // clamps to 255, and characters that are not digits are skipped.
    const struct {
        std::string escape;
        float r, g, b;
    } cases[] = {
        {"<250 80 80>", 250.0f, 80.0f, 80.0f},
        {"<1 2>", 1.0f, 2.0f, 0.0f},
        {"<>", 0.0f, 0.0f, 0.0f},
        {"<7 8 9 10>", 7.0f, 8.0f, 9.0f},
        {"<999999999999 0 0>", 255.0f, 0.0f, 0.0f},
        {"< x12,y34 z56>", 12.0f, 34.0f, 56.0f},
    };
    for (const auto& c : cases) {
        const engine::Color4F color = TextMarkup::ParseColorEscape(c.escape);
        EXPECT_FLOAT_EQ(color.r * 255.0f, c.r) << c.escape;
        EXPECT_FLOAT_EQ(color.g * 255.0f, c.g) << c.escape;
        EXPECT_FLOAT_EQ(color.b * 255.0f, c.b) << c.escape;
        EXPECT_EQ(color.a, 1.0f);
    }
    // Formatting scales each component by 255 and leaves alpha out: 80/255 writes back as 80.
    EXPECT_EQ(FormatColorEscape(engine::Color4F(1.0f, 80.0f / 255.0f, 0.0f, 0.5f)), "\\c<255 80 0>");
    // From the backslash at index 1, the end is the index just past '>' (10 in "a\\c<1 2 3>b"), or
    // the text's length (7) when there is no '>'.
    EXPECT_EQ(TextMarkup::ColorEscapeEnd("a\\c<1 2 3>b", 1), 10u);
    EXPECT_EQ(TextMarkup::ColorEscapeEnd("a\\c<1 2", 1), 7u);
}

TEST(TextMarkup, LinksRunToABlankOrABackslash)
{
    EXPECT_TRUE(TextMarkup::IsLinkAt("xhttp://a", 1));
    EXPECT_TRUE(TextMarkup::IsLinkAt("https://a", 0));
    EXPECT_FALSE(TextMarkup::IsLinkAt("http:/a", 0));
    // A start index past the text's end gives false.
    EXPECT_FALSE(TextMarkup::IsLinkAt("http", 10));
    // The end is the index of the blank or backslash that stops the link, or the text's length;
    // all three cases give 8.
    EXPECT_EQ(TextMarkup::LinkEnd("http://a b", 0), 8u);
    EXPECT_EQ(TextMarkup::LinkEnd("http://a\\nb", 0), 8u);
    EXPECT_EQ(TextMarkup::LinkEnd("http://a", 0), 8u);
}

TEST(TextMarkup, PercentSignsAndCutsKeepTheTextWhole)
{
    // Each "%%" pair becomes one "%", so "%%%%" gives "%%"; a lone "%" and "%s" stay as they are.
    EXPECT_EQ(CollapsePercentSigns("100%% %%%% % %s"), "100% %% % %s");
    EXPECT_EQ(CollapsePercentSigns("%"), "%");
    EXPECT_EQ(CutUtf8("abc", 5), "abc");
    // The two-byte letter at bytes 2 and 3 does not fit in 3 bytes, so only "ab" is kept rather
    // than half a character.
    EXPECT_EQ(CutUtf8("ab\xD0\xB6", 3), "ab");
    EXPECT_EQ(CutUtf8("ab\xD0\xB6", 4), "ab\xD0\xB6");
}

TEST(TextReplace, EntriesApplyInOrderOverTheShorterLength)
{
    // A default rule turns '^' into '%'.
    TextReplace rule;
    std::string text = "50^";
    rule.Apply(text);
    EXPECT_EQ(text, "50%");

    // Set pairs the characters position by position over the shorter string, giving a->b then
    // b->a. Applied in that order, "abc" becomes "bbc" and then "aac".
    rule.Set("abc", "ba");
    EXPECT_EQ(rule.GetLength(), 2u);
    text = "abc";
    rule.Apply(text);
    EXPECT_EQ(text, "aac");
}
