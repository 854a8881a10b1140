/*
 * Checks how BMFontConfiguration reads text and binary font descriptions written into a temporary
 * directory. It covers padding, line height, the atlas path, glyph definitions and kerning pairs.
 * Text lines that are odd or hold numbers out of range are read in part or skipped, and binary
 * blocks are read only within their bounds. Binary builds binary descriptions byte by byte. The
 * fixture purges the FNT cache after each test, and the last test checks that FNTConfigLoadFile
 * caches by path.
 */
#include "engine/2d/BMFontConfiguration.h"

#include "engine/2d/FontFNT.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

// A text description: padding 1,4,3,2, line height 44, one page, a space,
// an A and a V, one kerning pair; the last line has no line feed.
const std::string kTextFont =
    "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,4,3,2 spacing=1,1\n"
    "common lineHeight=44 base=36 scaleW=256 scaleH=128 pages=1 packed=0\n"
    "page id=0 file=\"pages/test.png\"\n"
    "chars count=3\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=44 xadvance=14 page=0 chnl=0\n"
    "char id=65 x=64 y=2 width=32 height=40 xoffset=-1 yoffset=4 xadvance=30 page=0 chnl=15\n"
    "char id=86 x=100.5 y=2 width=30 height=40 xoffset=0 yoffset=4 xadvance=29 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2";

// Builds a binary description. It starts from the four header bytes, and each block adds a type
// byte, a 32-bit size and the payload.
struct Binary {
    std::string bytes = std::string("BMF\x03", 4);

    void block(uint8_t type, const std::string& payload) { block(type, payload, payload.size()); }
    // A block whose header claims declaredSize bytes.
    void block(uint8_t type, const std::string& payload, size_t declaredSize)
    {
        bytes += static_cast<char>(type);
        put32(bytes, static_cast<uint32_t>(declaredSize));
        bytes += payload;
    }
    // Little-endian: the low byte first, so 44 is written as 0x2C, 0x00.
    static void put16(std::string& out, uint32_t value)
    {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>((value >> 8) & 0xFF);
    }
    static void put32(std::string& out, uint32_t value)
    {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    }
    // A 20-byte glyph record: a 32-bit id, seven 16-bit fields, then a page byte and a channel
    // byte.
    static std::string glyph(uint32_t id, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t xOffset,
                             int16_t yOffset, int16_t xAdvance)
    {
        std::string record;
        put32(record, id);
        // Signed fields go through uint16_t to keep their low 16 bits, so -1 is written as 0xFFFF.
        for (uint32_t value : {uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h), uint32_t(uint16_t(xOffset)),
                               uint32_t(uint16_t(yOffset)), uint32_t(uint16_t(xAdvance))})
            put16(record, value);
        record += std::string("\0\x0F", 2); // page, channel
        return record;
    }
    // A 10-byte pair record: two 32-bit characters and a 16-bit amount.
    static std::string kerning(uint32_t first, uint32_t second, int16_t amount)
    {
        std::string record;
        put32(record, first);
        put32(record, second);
        put16(record, uint16_t(amount));
        return record;
    }
};

// Info (padding 1, 4, 3, 2), common (height 44), a page, three glyphs and
// four kerning pairs.
Binary binaryFont()
{
    Binary font;
    // The 14-byte info payload, with the four padding values at bytes 7 to 10 and every other byte
    // zero.
    std::string info(14, '\0');
    info[7] = 1;
    info[8] = 4;
    info[9] = 3;
    info[10] = 2;
    font.block(1, info);
    // The 15-byte common payload, which starts with the 16-bit line height.
    std::string common;
    Binary::put16(common, 44);
    common += std::string(13, '\0');
    font.block(2, common);
    // The page name with its terminating NUL, 14 bytes in all.
    font.block(3, std::string("pages/bin.png\0", 14));
    font.block(4, Binary::glyph(32, 0, 0, 0, 0, 0, 44, 14) + Binary::glyph(65, 64, 2, 32, 40, -1, 4, 30)
                      + Binary::glyph(86, 100, 2, 30, 40, 0, 4, 29));
    // 0x10041 has 65 in its low 16 bits, which the test below relies on.
    font.block(5, Binary::kerning(65, 86, -2) + Binary::kerning(86, 65, -3) + Binary::kerning(0x10041, 87, -4)
                      + Binary::kerning(70, 65, 5));
    return font;
}

// parse writes each description under _dir, so the atlas path the parser returns starts with
// _dir.path().
class BMFontConfigurationTest : public ::testing::Test {
protected:
    // Empties the FNT cache and the autorelease pool, so the next test starts with no
    // configuration left from this one.
    void TearDown() override
    {
        FontFNT::purgeCachedData();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    BMFontConfiguration* parse(const std::string& name, const std::string& contents)
    {
        return BMFontConfiguration::create(_dir.write(name, contents));
    }

    TempDir _dir;
};

} // namespace

TEST_F(BMFontConfigurationTest, TextDescriptionGivesGlyphsPaddingPageAndKerning)
{
    BMFontConfiguration* font = parse("test.fnt", kTextFont);
    ASSERT_NE(font, nullptr);
    const BMFontPadding& padding = font->getPadding();
    EXPECT_EQ(padding.top, 1);
    EXPECT_EQ(padding.right, 4);
    EXPECT_EQ(padding.bottom, 3);
    EXPECT_EQ(padding.left, 2);
    EXPECT_EQ(font->getCommonHeight(), 44);
    // The page file is resolved against the directory of the description.
    EXPECT_EQ(font->getAtlasName(), _dir.path() + "pages/test.png");

    EXPECT_EQ(font->getCharacterSet(), (std::set<uint32_t>{32, 65, 86}));
    ASSERT_EQ(font->getFontDefinitions().size(), 3u);
    const BMFontDef& space = font->getFontDefinitions().at(32);
    EXPECT_EQ(space.xAdvance, 14);
    EXPECT_EQ(space.yOffset, 44);
    EXPECT_EQ(space.rect.size.width, 0.0f);
    const BMFontDef& a = font->getFontDefinitions().at(65);
    EXPECT_EQ(a.rect.origin.x, 64.0f);
    EXPECT_EQ(a.rect.origin.y, 2.0f);
    EXPECT_EQ(a.rect.size.width, 32.0f);
    EXPECT_EQ(a.rect.size.height, 40.0f);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.xAdvance, 30);
    // A fractional x is kept as it is, not rounded.
    EXPECT_EQ(font->getFontDefinitions().at(86).rect.origin.x, 100.5f);

    // The kerning line is the last one and has no line feed: it still counts.
    const auto& kerning = font->getKerningDictionary();
    ASSERT_EQ(kerning.size(), 1u);
    EXPECT_EQ(kerning.at(BMFontConfiguration::kerningKey(65, 86)), -2);
}

TEST_F(BMFontConfigurationTest, LinesEndingInCarriageReturnsParseTheSame)
{
    // Every line feed becomes a carriage return and a line feed, and an extra one is appended, so
    // the last line ends in a CR as well.
    std::string crlf;
    for (char c : kTextFont) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    BMFontConfiguration* font = parse("crlf.fnt", crlf + "\r\n");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getAtlasName(), _dir.path() + "pages/test.png");
    EXPECT_EQ(font->getFontDefinitions().size(), 3u);
    EXPECT_EQ(font->getKerningDictionary().size(), 1u);
    EXPECT_EQ(font->getPadding().left, 2);
}

TEST_F(BMFontConfigurationTest, ALaterDefinitionReplacesAnEarlierOne)
{
    BMFontConfiguration* font = parse("twice.fnt",
                                      "char id=65 x=1 y=1 width=2 height=2 xoffset=0 yoffset=0 xadvance=3\n"
                                      "char id=65 x=9 y=9 width=2 height=2 xoffset=0 yoffset=0 xadvance=7\n"
                                      "kerning first=65 second=65 amount=1\n"
                                      "kerning first=65 second=65 amount=-1\n");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getFontDefinitions().size(), 1u);
    // The second line for character 65 wins: xadvance 7, not 3.
    EXPECT_EQ(font->getFontDefinitions().at(65).xAdvance, 7);
    // Of the two pairs for 65,65, the later amount -1 is kept.
    EXPECT_EQ(font->getKerningDictionary().at(BMFontConfiguration::kerningKey(65, 65)), -1);
}

// A text line missing parts still gives what it holds: a char line without id adds no glyph, and a
// line cut short adds a glyph whose xAdvance stays 0.
TEST_F(BMFontConfigurationTest, OddTextLinesAreReadAsFarAsTheyGo)
{
    const std::string longName(700, 'n');
    struct Case {
        const char* what;
        std::string text;
        size_t glyphs;
        size_t kernings;
        std::string atlas;
        int xAdvanceOf65;
    };
    // In these cases, an xadvance placed before x is not picked up, so the expectation is 0, not
    // 9. Long padding inside a line and a long page name are read in full. A page line without
    // quotes gives no atlas, and one with only an opening quote runs to the end of the line, with
    // the CR left out. An overflowing char id drops only its own line, so the kerning line after
    // it still counts. Unknown and empty lines, and a chars count, add nothing.
    const std::vector<Case> cases = {
        {"a char line without id", "char x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n", 0, 0, "", 0},
        {"a char line cut short", "char id=65 x=1 y=2 width=3\n", 1, 0, "", 0},
        {"keys out of order", "char id=65 xadvance=9 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0\n", 1, 0, "", 0},
        {"a line of 5000 characters",
         "char id=65" + std::string(5000, ' ') + "x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=8\n", 1, 0,
         "", 8},
        {"a page name of 700 characters", "page id=0 file=\"" + longName + ".png\"\n", 0, 0, longName + ".png", 0},
        {"a page line without quotes", "page id=0 file=a.png\n", 0, 0, "", 0},
        {"a page line with one quote", "page id=0 file=\"a.png\r\n", 0, 0, "a.png", 0},
        {"a kerning line without amount", "kerning first=65 second=86\n", 0, 0, "", 0},
        {"numbers too large", "char id=99999999999999999999999 x=1\nkerning first=1 second=2 amount=3\n", 0, 1,
         "", 0},
        {"unknown lines", "hello\n\n\nchars count=1\n", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BMFontConfiguration* font = parse("odd.fnt", c.text);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getFontDefinitions().size(), c.glyphs);
        EXPECT_EQ(font->getKerningDictionary().size(), c.kernings);
        // No atlas is expected as an empty name, not as the bare directory path.
        EXPECT_EQ(font->getAtlasName(), c.atlas.empty() ? "" : _dir.path() + c.atlas);
        if (c.glyphs > 0) {
            // Only the cases that give a glyph have a character 65 to look up.
            EXPECT_EQ(font->getFontDefinitions().at(65).xAdvance, c.xAdvanceOf65);
        }
    }
}

// A number outside the range of its field drops the whole line.
TEST_F(BMFontConfigurationTest, NumbersOutsideTheirFieldSkipTheLine)
{
    const std::string glyphTail = " x=1 y=2 width=3 height=4 xoffset=0 yoffset=0";
    struct Case {
        const char* what;
        std::string text;
        size_t glyphs;
        size_t kernings;
        int lineHeight;
        int paddingTop;
    };
    // The char id takes 0 to 4294967295, and xadvance and xoffset take the signed 16-bit range, so
    // -32768 passes while 32768 and -32769 fail. Float fields refuse inf and 1e39. The kerning
    // amount takes the signed 32-bit range. A double sign is refused. A line height beyond 32 bits
    // leaves the height 0. A single padding value out of range leaves all four at 0, since top
    // stays 0 although it reads 1. A leading plus is accepted.
    const std::vector<Case> cases = {
        {"two signs", "char id=--9223372036854775808" + glyphTail + "\nkerning first=--1 second=2 amount=3\n", 0, 0, 0,
         0},
        {"a negative character", "char id=-1" + glyphTail + "\n", 0, 0, 0, 0},
        {"the largest character", "char id=4294967295" + glyphTail + " xadvance=-32768\n", 1, 0, 0, 0},
        {"an advance beyond 16 bits", "char id=65" + glyphTail + " xadvance=32768\n", 0, 0, 0, 0},
        {"an offset beyond 16 bits", "char id=65 x=1 y=2 width=3 height=4 xoffset=-32769\n", 0, 0, 0, 0},
        {"an endless x", "char id=65 x=inf y=2 width=3 height=4\n", 0, 0, 0, 0},
        {"a width beyond floats", "char id=65 x=1 y=2 width=1e39 height=4\n", 0, 0, 0, 0},
        {"a kerning amount beyond 32 bits", "kerning first=65 second=86 amount=2147483648\n", 0, 0, 0, 0},
        {"the smallest kerning amount", "kerning first=65 second=86 amount=-2147483648\n", 0, 1, 0, 0},
        {"a line height beyond 32 bits", "common lineHeight=-99999999999 base=1\n", 0, 0, 0, 0},
        {"one padding beyond 32 bits", "info face=\"x\" padding=1,2,3,99999999999\n", 0, 0, 0, 0},
        {"padding in range", "info face=\"x\" padding=+7,2,3,-4\n", 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BMFontConfiguration* font = parse("numbers.fnt", c.text);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getFontDefinitions().size(), c.glyphs);
        EXPECT_EQ(font->getKerningDictionary().size(), c.kernings);
        EXPECT_EQ(font->getCommonHeight(), c.lineHeight);
        EXPECT_EQ(font->getPadding().top, c.paddingTop);
        FontFNT::purgeCachedData();
    }
}

TEST_F(BMFontConfigurationTest, DescriptionsWithoutContentGiveNothing)
{
    // A missing file, an empty file and a file starting with a NUL byte all give null, and so does
    // the cached loader for a missing file.
    EXPECT_EQ(BMFontConfiguration::create(_dir.path() + "missing.fnt"), nullptr);
    EXPECT_EQ(parse("empty.fnt", ""), nullptr);
    EXPECT_EQ(parse("zero.fnt", std::string(1, '\0') + "info face=\"x\"\n"), nullptr);
    EXPECT_EQ(FNTConfigLoadFile(_dir.path() + "missing.fnt"), nullptr);
}

TEST_F(BMFontConfigurationTest, BinaryDescriptionGivesTheSameFont)
{
    // The binary description carries the same values as kTextFont, except its atlas name.
    BMFontConfiguration* font = parse("bin.fnt", binaryFont().bytes);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getPadding().top, 1);
    EXPECT_EQ(font->getPadding().right, 4);
    EXPECT_EQ(font->getPadding().bottom, 3);
    EXPECT_EQ(font->getPadding().left, 2);
    EXPECT_EQ(font->getCommonHeight(), 44);
    EXPECT_EQ(font->getAtlasName(), _dir.path() + "pages/bin.png");
    // A 60-byte chars block is three glyphs, a 40-byte kerning block four pairs.
    ASSERT_EQ(font->getFontDefinitions().size(), 3u);
    const BMFontDef& a = font->getFontDefinitions().at(65);
    EXPECT_EQ(a.rect.origin.x, 64.0f);
    EXPECT_EQ(a.rect.size.height, 40.0f);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.yOffset, 4);
    EXPECT_EQ(a.xAdvance, 30);
    EXPECT_EQ(font->getFontDefinitions().at(32).yOffset, 44);
    const auto& kerning = font->getKerningDictionary();
    EXPECT_EQ(kerning.size(), 4u);
    EXPECT_EQ(kerning.at(BMFontConfiguration::kerningKey(65, 86)), -2);
    EXPECT_EQ(kerning.at(BMFontConfiguration::kerningKey(86, 65)), -3);
    // Only the low 16 bits of the first character are kept in the key.
    EXPECT_EQ(kerning.at(BMFontConfiguration::kerningKey(65, 87)), -4);
    EXPECT_EQ(kerning.at(BMFontConfiguration::kerningKey(70, 65)), 5);
}

TEST_F(BMFontConfigurationTest, BinaryBlocksNeverReadPastTheirEnd)
{
    struct Case {
        const char* what;
        std::string bytes;
        size_t glyphs;
        int height;
    };
    std::vector<Case> cases;
    {
        Binary b;
        // A common block that is read whole, giving height 44, before a chars block that claims
        // 1000 bytes. That chars block adds no glyph.
        b.block(2, std::string("\x2C\0", 2));
        b.block(4, Binary::glyph(65, 1, 1, 1, 1, 0, 0, 1), 1000); // claims more than the file holds
        cases.push_back({"a block longer than the file", b.bytes, 0, 44});
    }
    {
        Binary b;
        // 30 bytes: one whole 20-byte glyph, and the 10 left over are dropped.
        b.block(4, Binary::glyph(65, 1, 1, 1, 1, 0, 0, 1) + std::string(10, '\0'));
        cases.push_back({"a chars block with half a record", b.bytes, 1, 0});
    }
    {
        Binary b;
        b.block(4, Binary::glyph(65, 1, 1, 1, 1, 0, 0, 1));
        // Three bytes are fewer than the five of a block header, so they are ignored after the
        // glyph is kept.
        b.bytes += std::string("\x05\x0A\0", 3); // a block header cut short
        cases.push_back({"a cut block header", b.bytes, 1, 0});
    }
    {
        Binary b;
        // An info block too short to reach the padding and a one-byte common block leave padding
        // and height at 0. A page name without NUL is still read, and the unknown type 9 block is
        // skipped.
        b.block(1, std::string(5, '\x09'));
        b.block(2, std::string("\x07", 1));
        b.block(3, std::string("no-terminator.png"));
        b.block(9, std::string(3, 'x'));
        cases.push_back({"short info, common and pages blocks", b.bytes, 0, 0});
    }
    // A description with no blocks, or one shorter than its header, still gives a configuration,
    // only an empty one.
    cases.push_back({"only the header", std::string("BMF\x03", 4), 0, 0});
    cases.push_back({"less than a header", std::string("BMF"), 0, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BMFontConfiguration* font = parse("cut.fnt", c.bytes);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getFontDefinitions().size(), c.glyphs);
        EXPECT_EQ(font->getCommonHeight(), c.height);
        EXPECT_EQ(font->getPadding().top, 0);
    }
    // The loop does not check atlas names, so case 3 is parsed again for the page without a
    // terminator.
    BMFontConfiguration* font = parse("names.fnt", cases[3].bytes);
    EXPECT_EQ(font->getAtlasName(), _dir.path() + "no-terminator.png");
}

TEST_F(BMFontConfigurationTest, ConfigurationsAreCachedByPathUntilPurged)
{
    const std::string path = _dir.write("cached.fnt", kTextFont);
    BMFontConfiguration* first = FNTConfigLoadFile(path);
    ASSERT_NE(first, nullptr);
    // A second load of the same path returns the same object.
    EXPECT_EQ(FNTConfigLoadFile(path), first);
    // Retained so that the purge below does not free it.
    first->retain();

    // The file changes on disk, but the cached configuration with height 44 is still the one
    // returned.
    _dir.write("cached.fnt", "common lineHeight=12 base=10\n");
    EXPECT_EQ(FNTConfigLoadFile(path)->getCommonHeight(), 44);
    FontFNT::purgeCachedData();
    // A configuration still held survives the purge; the next load parses anew.
    EXPECT_EQ(first->getCommonHeight(), 44);
    // After the purge the path is read again, now giving height 12.
    BMFontConfiguration* second = FNTConfigLoadFile(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getCommonHeight(), 12);
    first->release();
}
