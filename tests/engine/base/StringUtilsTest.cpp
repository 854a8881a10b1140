/*
 * Checks the string helpers against fixed tables of inputs: printf-style formatting and its output
 * cap, strict UTF-8/UTF-16 conversion in both directions, the low-level converters that report how
 * far they got, character counting, repair of ill-formed UTF-8, ASCII case folding, and the
 * Unicode space and CJK range tests. Most tests loop over a case table and label each failure with
 * SCOPED_TRACE. The trace and the comparisons use the hex helpers, so a mismatch prints byte or
 * unit values rather than unprintable text.
 */
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using StringUtils::ConversionResult;

namespace {

// Renders each UTF-16 unit as four hex digits and a space, e.g. u"A" gives "0041 ", so traces and
// comparisons show every unit, including surrogates and zero.
std::string hex(const std::u16string& units)
{
    std::string out;
    for (char16_t unit : units)
        out += StringUtils::format("%04X ", static_cast<unsigned>(unit));
    return out;
}

// Casts through unsigned char first. A byte such as 0xE2 is negative as a plain char where char is
// signed, and casting it straight to unsigned would print FFFFFFE2 instead of E2.
std::string hex(const std::string& bytes)
{
    std::string out;
    for (char byte : bytes)
        out += StringUtils::format("%02X ", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return out;
}

} // namespace

TEST(StringUtils, FormatPrintsLikePrintf)
{
    EXPECT_EQ(StringUtils::format("%d-%s-%.2f", 42, "abc", 1.5), "42-abc-1.50");
    EXPECT_EQ(StringUtils::format("%s", ""), "");
    // The result ends at the first zero byte.
    EXPECT_EQ(StringUtils::format("a%cb", 0), "a");
}

TEST(StringUtils, FormatCutsOutputTo102399Bytes)
{
    // Each case pairs an argument length with the expected result length. Lengths up to 102399
    // pass through unchanged, and anything longer, such as 102400 or 300000, is cut to exactly
    // 102399 bytes.
    const struct {
        size_t length;
        size_t expected;
    } cases[] = {{102398, 102398}, {102399, 102399}, {102400, 102399}, {300000, 102399}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const std::string result = StringUtils::format("%s", text.c_str());
        EXPECT_EQ(result.size(), c.expected);
        // Comparing against the prefix as well as the size shows that the cut keeps the start of
        // the output.
        EXPECT_EQ(result, text.substr(0, c.expected));
    }
}

TEST(StringUtils, FormatPointerTellsAddressesApart)
{
    int a = 0;
    int b = 0;
    // The text %p prints is platform-defined, so the test checks only that two distinct locals
    // print differently and that the same address prints the same twice.
    EXPECT_NE(StringUtils::format("%p", static_cast<void*>(&a)), StringUtils::format("%p", static_cast<void*>(&b)));
    EXPECT_EQ(StringUtils::format("%p", static_cast<void*>(&a)), StringUtils::format("%p", static_cast<void*>(&a)));
}

TEST(StringUtils, UTF8ToUTF16ConvertsStrictly)
{
    // Every case starts from this sentinel, so a failed conversion can be seen to leave the output
    // untouched; UTF16ToUTF8 below clears it instead.
    const std::u16string kUnchanged = u"keep";
    struct Case {
        std::string utf8;
        bool ok;
        std::u16string expected; // for failures: the output stays as it was
    };
    // The valid cases cover one- to four-byte characters and the edges of each allowed range, e.g.
    // the four-byte character gives the pair D83D DE00. Each invalid case breaks one rule:
    // truncation, a stray continuation, an overlong form, an encoded surrogate, a value past
    // U+10FFFF, or a five- or six-byte lead.
    const std::vector<Case> cases = {
        {"", true, u""},
        {"A", true, u"A"},
        {"\xE2\x82\xAC", true, {0x20AC}},
        {"a\xC3\xA9", true, {0x61, 0xE9}},
        {"\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
        {"\xED\x9F\xBF", true, {0xD7FF}},
        {"\xEF\xBF\xBF", true, {0xFFFF}},
        {"\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
        {std::string("a\0b", 3), true, u"a"}, // an encoded U+0000 ends the text
        {"\xC3\x28", false, kUnchanged},
        {"\xE2\x82", false, kUnchanged},         // ends inside a character
        {"\x80", false, kUnchanged},             // stray continuation byte
        {"\xC0\x80", false, kUnchanged},         // overlong
        {"\xC1\xBF", false, kUnchanged},         // overlong
        {"\xE0\x9F\xBF", false, kUnchanged},     // overlong
        {"\xF0\x8F\xBF\xBF", false, kUnchanged}, // overlong
        {"\xED\xA0\x80", false, kUnchanged},     // surrogate D800
        {"\xED\xBF\xBF", false, kUnchanged},     // surrogate DFFF
        {"\xF4\x90\x80\x80", false, kUnchanged}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false, kUnchanged},
        {"\xF8\x88\x80\x80\x80", false, kUnchanged},     // five-byte form
        {"\xFC\x84\x80\x80\x80\x80", false, kUnchanged}, // six-byte form
        {"ok\xFF", false, kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.utf8));
        // Reset for each case, because the converter must overwrite the output on success and keep
        // it on failure.
        std::u16string out = kUnchanged;
        EXPECT_EQ(StringUtils::UTF8ToUTF16(c.utf8, out), c.ok);
        EXPECT_EQ(hex(out), hex(c.expected));
    }
}

TEST(StringUtils, UTF16ToUTF8ConvertsStrictly)
{
    struct Case {
        std::u16string utf16;
        bool ok;
        std::string expected; // failures empty the output
    };
    // The first valid cases show byte order marks. A leading FEFF is dropped, and a leading FFFE
    // makes the converter swap the bytes of every later unit, so 4100 reads as 0041 and 3DD8 00DE
    // as D83D DE00. The failures are lone or unpaired surrogates in any position.
    const std::vector<Case> cases = {
        {u"", true, ""},
        {{0x0041}, true, "A"},
        {{0xFEFF, 0x0041}, true, "A"},
        {{0xFFFE, 0x4100}, true, "A"},
        {{0xFFFE, 0x3DD8, 0x00DE}, true, "\xF0\x9F\x98\x80"}, // swapped surrogate pair
        {{0xFEFF}, true, ""},
        {{0x00E9, 0x20AC}, true, "\xC3\xA9\xE2\x82\xAC"},
        {{0x07FF, 0x0800, 0xFFFF}, true, "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
        {{0xDBFF, 0xDFFF}, true, "\xF4\x8F\xBF\xBF"},
        {{0xD800}, false, ""},
        {{0x0041, 0xD800}, false, ""},
        {{0xDC00}, false, ""},
        {{0xD800, 0x0041}, false, ""},
        {{0xD800, 0xD800}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.utf16));
        // Seeded with non-empty text, so the empty expected result proves that failure clears the
        // output.
        std::string out = "keep";
        EXPECT_EQ(StringUtils::UTF16ToUTF8(c.utf16, out), c.ok);
        EXPECT_EQ(hex(out), hex(c.expected));
    }
}

TEST(StringUtils, Utf8ConverterReportsWhereAndWhyItStopped)
{
    struct Case {
        std::string utf8;
        size_t targetUnits;
        ConversionResult result;
        size_t consumedBytes;
        size_t writtenUnits;
    };
    // Each case gives the target capacity in units and the expected stop point. After 'a', a cut
    // three-byte sequence stops with one byte consumed and one unit written: the pointers mark the
    // end of the last complete character. A lone F8 lead is SourceExhausted, while the same lead
    // followed by four continuation bytes is SourceIllegal. With one unit of room, 'a' fills the
    // target; with two, the four-byte character needs a pair but only one unit is left.
    const std::vector<Case> cases = {
        {"a\xE2\x82\xAC", 4, ConversionResult::Ok, 4, 2},
        {"a\xE2\x82", 4, ConversionResult::SourceExhausted, 1, 1},
        {"a\xF8", 4, ConversionResult::SourceExhausted, 1, 1},
        {"a\xC3\x28", 4, ConversionResult::SourceIllegal, 1, 1},
        {"a\xF8\x88\x80\x80\x80", 4, ConversionResult::SourceIllegal, 1, 1},
        {"a\xC3\xA9", 1, ConversionResult::TargetExhausted, 1, 1},
        {"a\xF0\x9F\x98\x80", 2, ConversionResult::TargetExhausted, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.utf8));
        std::vector<char16_t> target(c.targetUnits);
        const char* source = c.utf8.data();
        char16_t* out = target.data();
        // The source and target pointers are passed by reference and advanced by the converter;
        // their distance from the start afterwards gives what was consumed and written.
        EXPECT_EQ(StringUtils::convertUtf8ToUtf16(source, c.utf8.data() + c.utf8.size(), out,
                                                  target.data() + target.size()),
                  c.result);
        EXPECT_EQ(static_cast<size_t>(source - c.utf8.data()), c.consumedBytes);
        EXPECT_EQ(static_cast<size_t>(out - target.data()), c.writtenUnits);
    }
}

TEST(StringUtils, Utf16ConverterReportsWhereAndWhyItStopped)
{
    struct Case {
        std::u16string utf16;
        size_t targetBytes;
        ConversionResult result;
        size_t consumedUnits;
        size_t writtenBytes;
    };
    // A high surrogate at the very end is SourceExhausted. One followed by a non-surrogate, or a
    // low surrogate with nothing before it, is SourceIllegal. A five-byte target fits 'A' plus the
    // four-byte character exactly; with four bytes, only three are left after 'A', and the
    // converter stops without writing any part of the character.
    const std::vector<Case> cases = {
        {{0x41, 0xD83D, 0xDE00}, 5, ConversionResult::Ok, 3, 5},
        {{0x41, 0xD800}, 8, ConversionResult::SourceExhausted, 1, 1},
        {{0x41, 0xD800, 0x41}, 8, ConversionResult::SourceIllegal, 1, 1},
        {{0x41, 0xDC00}, 8, ConversionResult::SourceIllegal, 1, 1},
        {{0x41, 0x20AC}, 3, ConversionResult::TargetExhausted, 1, 1},
        {{0x41, 0xD83D, 0xDE00}, 4, ConversionResult::TargetExhausted, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.utf16));
        // The string's own buffer serves as the target, sized to the case's capacity; data() on a
        // non-const string is writable since C++17.
        std::string target(c.targetBytes, '\0');
        const char16_t* source = c.utf16.data();
        char* out = target.data();
        EXPECT_EQ(StringUtils::convertUtf16ToUtf8(source, c.utf16.data() + c.utf16.size(), out,
                                                  target.data() + target.size()),
                  c.result);
        EXPECT_EQ(static_cast<size_t>(source - c.utf16.data()), c.consumedUnits);
        EXPECT_EQ(static_cast<size_t>(out - target.data()), c.writtenBytes);
    }
}

TEST(StringUtils, Utf8CharCountIsZeroForMalformedText)
{
    // The count is 0 for null, empty or any malformed text rather than the length of the valid
    // prefix, e.g. 'a' followed by a cut lead byte gives 0, not 1.
    const struct {
        const char* text;
        size_t count;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {"a\xC3", 0},         // the terminator cuts the character
        {"a\xF0\x9F\x98", 0}, // likewise
        {"\xC3\x28", 0},
        {"a\xED\xA0\x80", 0},
        {"a\x80", 0},
    };
    for (const auto& c : cases) {
        // A null pointer cannot build a std::string, so it is traced by name.
        SCOPED_TRACE(c.text ? hex(std::string(c.text)) : "null");
        EXPECT_EQ(StringUtils::utf8CharCount(c.text), c.count);
    }
}

TEST(StringUtils, Utf8ToUtf16BufferNeedsRoomForEveryUnit)
{
    // Two units: exactly enough for the surrogate pair of the first call, and one short of the
    // three characters of "abc".
    char16_t buffer[2] = {};
    EXPECT_TRUE(StringUtils::utf8ToUtf16Buffer("\xF0\x9F\x98\x80", 4, buffer, 2));
    EXPECT_EQ(buffer[0], 0xD83D);
    EXPECT_EQ(buffer[1], 0xDE00);
    EXPECT_FALSE(StringUtils::utf8ToUtf16Buffer("abc", 3, buffer, 2));
    // A zero length succeeds with nothing to write.
    EXPECT_TRUE(StringUtils::utf8ToUtf16Buffer("", 0, buffer, 2));
}

TEST(StringUtils, ReplaceInvalidUtf8GivesOneReplacementPerIllFormedPiece)
{
    // The three-byte UTF-8 form of U+FFFD, the replacement character, which each ill-formed piece
    // becomes.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xC3", "a" + r},                 // cut at the end
        {"a\xF0\x9F\x98", "a" + r},         // one piece for the whole started sequence
        {"\xC3\x28", r + "("},              // the next byte is a character of its own
        {"a\xED\xA0\x80" "b", "a" + r + r + r + "b"}, // a surrogate: no valid start
        {"\xC0\xAF", r + r},                // overlong
        {"\x80\xBF", r + r},                // stray continuation bytes
        {"\xF5\x80", r + r},                // beyond U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.text));
        const std::string fixed = StringUtils::replaceInvalidUtf8(c.text);
        EXPECT_EQ(hex(fixed), hex(c.expected));
        // The repaired text must also pass the strict converter, so no ill-formed bytes are left
        // behind.
        std::u16string utf16;
        EXPECT_TRUE(StringUtils::UTF8ToUTF16(fixed, utf16));
    }
}

TEST(StringUtils, UnicodeSpaces)
{
    const struct {
        char16_t ch;
        bool space;
    } cases[] = {
        {0x0008, false}, {0x0009, true},  {0x000D, true},  {0x000E, false}, {0x0020, true},
        {0x0041, false}, {0x0085, true},  {0x00A0, true},  {0x1680, true},  {0x1FFF, false},
        {0x2000, true},  {0x200A, true},  {0x200B, false}, {0x2028, true},  {0x2029, true},
        {0x202F, true},  {0x205F, true},  {0x3000, true},  {0x3001, false}, {0xFEFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(std::u16string(1, c.ch)));
        EXPECT_EQ(StringUtils::isUnicodeSpace(c.ch), c.space);
    }
}

TEST(StringUtils, CJKRangesIncludeBothEnds)
{
    const struct {
        char16_t ch;
        bool cjk;
    } cases[] = {
        {0x0041, false}, {0x2E7F, false}, {0x2E80, true},  {0x2FDF, true},  {0x2FE0, false},
        {0x2FEF, false}, {0x2FF0, true},  {0x30FF, true},  {0x3100, true},  {0x31BF, true},
        {0x31C0, true},  {0x4DFF, true},  {0x4E00, true},  {0x9FBF, true},  {0x9FC0, false},
        {0xABFF, false}, {0xAC00, true},  {0xD7AF, true},  {0xD7B0, false}, {0xF8FF, false},
        {0xF900, true},  {0xFAFF, true},  {0xFB00, false}, {0xFE2F, false}, {0xFE30, true},
        {0xFE4F, true},  {0xFE50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(std::u16string(1, c.ch)));
        EXPECT_EQ(StringUtils::isCJKUnicode(c.ch), c.cjk);
    }
}

TEST(StringUtils, EqualsIgnoreCaseFoldsAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // '[' and '{' differ by the same 0x20 bit that separates upper and lower case letters, so this
    // case shows that folding applies to letters only.
    const std::vector<Case> cases = {
        {"Accept-Ranges", "accept-ranges", true},
        {"NONE", "none", true},
        {"0a1B", "0A1b", true},
        {"none", "nones", false},
        {"", "", true},
        {"\xc3\x89", "\xc3\xa9", false}, // no folding beyond ASCII
        {"[", "{", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
