/*
 * Renders text through Device::getTextureDataForText into RGBA bytes and checks the result's size,
 * colour, alignment, wrapping, clipping and refusals. render copies the bytes and the reported
 * size into an Image, and width and height stay at -1 when no data comes back; showsShifted
 * compares one image's alpha with another's moved by an offset. Most cases compare against the
 * natural render of the same text, so expected positions come from measured widths rather than
 * fixed pixel values.
 */
#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::LogCapture;

namespace {

// Alignment codes passed straight to getTextureDataForText; the cases in
// PlacesTheTextBlockByAlignment show where each one puts the text.
constexpr int kTopLeft = 0x11;
constexpr int kTopRight = 0x12;
constexpr int kTop = 0x13;
constexpr int kBottomLeft = 0x21;
constexpr int kLeft = 0x31;
constexpr int kCentre = 0x33;

// Rendered result: width and height as the call reported them, and rgba with four bytes per pixel
// in row order, alpha last.
struct Image {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool premultiplied = true;
    std::vector<uint8_t> rgba;

    // Example: width 200, x 2, y 1 reads byte (1 * 200 + 2) * 4 + 3 = 811. There is no bounds
    // check, so callers keep x and y inside the image.
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    bool hasInk() const
    {
        // Starts at the first alpha byte and steps one pixel at a time; any non-zero alpha counts
        // as ink.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            if (rgba[i] != 0)
                return true;
        }
        return false;
    }
};

// Empty dimensions ask for the text's natural size.
FontDefinition definition(const std::string& face, int size, Size dimensions = {})
{
    FontDefinition def;
    def.fontName = face;
    def.fontSize = size;
    def.dimensions = dimensions;
    return def;
}

Image render(const char* text, const FontDefinition& def, int alignCode)
{
    Image image;
    // Preset to -1 because NothingToDrawGivesAnEmptyResult expects a refused call to leave both
    // values unchanged.
    image.width = -1;
    image.height = -1;
    Data data = Device::getTextureDataForText(text, def, alignCode, image.width, image.height, image.premultiplied);
    // Empty data is the failure signal, so ok stays false and rgba stays empty.
    if (data.getSize() == 0)
        return image;
    image.ok = true;
    image.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
    return image;
}

// Defaults: DejaVu Sans at size 20, natural size, top-left alignment.
Image render(const char* text, int size = 20, Size dimensions = {}, int alignCode = kTopLeft)
{
    return render(text, definition("DejaVu Sans", size, dimensions), alignCode);
}

// True when image shows other's pixels moved by (dx, dy) and nothing else.
bool showsShifted(const Image& image, const Image& other, int dx, int dy)
{
    // Every pixel of image is checked, so ink outside the shifted copy fails too, and pixels whose
    // source lies outside other must be transparent. Only alpha is compared.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int sx = x - dx;
            const int sy = y - dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < other.width && sy < other.height;
            if (image.alpha(x, y) != (inside ? other.alpha(sx, sy) : 0))
                return false;
        }
    }
    return true;
}

} // namespace

// Both renders share one layout, so the white render's alpha gives each pixel's coverage in the
// red one.
TEST(Device, CentresHelloInANamedFaceWithFillColourAndScaledAlpha)
{
    FontDefinition def = definition("DejaVu Sans", 30, Size(200, 0));
    const Image white = render("Hello", def, kTop);
    def.fontFillColor = Color3B(255, 0, 0);
    def.fontAlpha = 128;
    const Image red = render("Hello", def, kTop);

    ASSERT_TRUE(white.ok);
    ASSERT_TRUE(red.ok);
    EXPECT_EQ(red.width, 200);
    EXPECT_EQ(red.height, render("Hello", 30).height);
    EXPECT_EQ(red.rgba.size(), 200u * red.height * 4);
    EXPECT_FALSE(red.premultiplied);

    int firstInk = white.width;
    int lastInk = -1;
    bool fullyCovered = false;
    for (int y = 0; y < red.height; ++y) {
        for (int x = 0; x < red.width; ++x) {
            const uint8_t* pixel = &red.rgba[(static_cast<size_t>(y) * red.width + x) * 4];
            // The colour channels hold the fill colour even where alpha is 0, which matches
            // premultiplied being false.
            ASSERT_EQ(pixel[0], 255);
            ASSERT_EQ(pixel[1], 0);
            ASSERT_EQ(pixel[2], 0);
            const uint8_t coverage = white.alpha(x, y);
            // Alpha is the coverage scaled by fontAlpha and truncated: coverage 255 gives 128, and
            // coverage 100 gives 50.
            ASSERT_EQ(pixel[3], static_cast<uint8_t>(128 / 255.0 * coverage)) << x << "," << y;
            if (coverage == 255) {
                fullyCovered = true;
                EXPECT_EQ(pixel[3], 128);
            }
            if (coverage != 0) {
                firstInk = std::min(firstInk, x);
                lastInk = std::max(lastInk, x);
            }
        }
    }
    EXPECT_TRUE(fullyCovered);
    // firstInk + lastInk + 1 is twice the ink's middle and 200 is twice the image's, so the
    // tolerance of 2 allows one pixel; ink over columns 80 to 119 gives exactly 200.
    ASSERT_GE(lastInk, firstInk);
    // Ink from firstInk to lastInk inclusive; its middle against the image's.
    EXPECT_LE(std::abs((firstInk + lastInk + 1) - 200), 2) << firstInk << ".." << lastInk;
}

// An unknown face is logged on first use only: the second render at another size adds no line, and
// both fall back to a font that still draws.
TEST(Device, UnknownFaceIsReportedOnceAndStillRenders)
{
    LogCapture log;
    const Image known = render("Hello", definition("DejaVu Sans", 20), kTopLeft);
    EXPECT_TRUE(log.lines().empty());

    const Image first = render("Hello", definition("Korvant No Such Face", 20), kTopLeft);
    const Image again = render("Hello", definition("Korvant No Such Face", 24), kTopLeft);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Can't found font(Korvant No Such Face), use system default\n");
    EXPECT_TRUE(first.ok && first.hasInk());
    EXPECT_TRUE(again.ok && again.hasInk());
    // Still at the size asked for.
    EXPECT_GT(again.height, first.height);
}

// Splitting the text before a space shows that widths add up and that nothing wraps without a
// wanted width; the height bounds fit one line at size 20.
TEST(Device, NaturalSizeIsTheTextsBoundsWithoutWrapping)
{
    const Image line = render("aaa bbb ccc");
    const Image head = render("aaa bbb");
    const Image tail = render(" ccc");
    ASSERT_TRUE(line.ok && head.ok && tail.ok);
    EXPECT_EQ(line.width, head.width + tail.width);
    EXPECT_EQ(line.height, head.height);
    EXPECT_GT(line.height, 20);
    EXPECT_LT(line.height, 30);
}

// Each case's offset is measured from the natural render: top-right at width 200 moves it by 200 -
// w, and centring rounds down, as in (200 - w) / 2. A wanted height of 0 keeps the natural height.
TEST(Device, PlacesTheTextBlockByAlignment)
{
    const Image natural = render("Hi");
    ASSERT_TRUE(natural.ok);
    const int w = natural.width;
    const int h = natural.height;
    struct Case {
        int align;
        Size dimensions;
        int dx;
        int dy;
        int height;
    };
    const std::vector<Case> cases = {
        {kTopLeft, {200, 0}, 0, 0, h},
        {kTopRight, {200, 0}, 200 - w, 0, h},
        {kTop, {200, 0}, (200 - w) / 2, 0, h},
        {kTopLeft, {200, 100}, 0, 0, 100},
        {kLeft, {200, 100}, 0, (100 - h) / 2, 100},
        {kBottomLeft, {200, 100}, 0, 100 - h, 100},
        {kCentre, {200, 100}, (200 - w) / 2, (100 - h) / 2, 100},
        // Wanted width 0: the wanted height goes too.
        {kCentre, {0, 100}, 0, 0, h},
    };
    for (const Case& c : cases) {
        const Image image = render("Hi", 20, c.dimensions, c.align);
        ASSERT_TRUE(image.ok) << std::hex << c.align;
        EXPECT_EQ(image.width, c.dimensions.width > 0 ? 200 : w) << std::hex << c.align;
        EXPECT_EQ(image.height, c.height) << std::hex << c.align;
        EXPECT_TRUE(showsShifted(image, natural, c.dx, c.dy)) << std::hex << c.align;
    }
}

TEST(Device, AlignsEachLineWithinTheBlock)
{
    const Image shortLine = render("ab");
    const Image longLine = render("abcdef");
    ASSERT_TRUE(shortLine.ok && longLine.ok);
    const int lineHeight = shortLine.height;
    const int gap = longLine.width - shortLine.width;

    const Image right = render("ab\nabcdef", 20, {300, 0}, kTopRight);
    const Image centre = render("ab\nabcdef", 20, {300, 0}, kTop);
    ASSERT_TRUE(right.ok && centre.ok);
    ASSERT_EQ(right.height, 2 * lineHeight);
    const int rightBlock = 300 - longLine.width;
    const int centreBlock = (300 - longLine.width) / 2;
    for (int y = 0; y < lineHeight; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int sx = x - rightBlock - gap;
            const int cx = x - centreBlock - gap / 2;
            ASSERT_EQ(right.alpha(x, y), sx >= 0 && sx < shortLine.width ? shortLine.alpha(sx, y) : 0);
            ASSERT_EQ(centre.alpha(x, y), cx >= 0 && cx < shortLine.width ? shortLine.alpha(cx, y) : 0);
        }
    }
}

TEST(Device, WrapsBetweenWordsAtTheWantedWidth)
{
    const Image twoLines = render("aaa bbb\nccc");
    const Image head = render("aaa bbb");
    const int lineHeight = head.height;
    ASSERT_TRUE(twoLines.ok && head.ok);

    // The block is as wide as its widest line, so at that width the wrapped
    // text looks exactly like the text broken by hand.
    const Image wrapped = render("aaa bbb ccc", 20, {static_cast<float>(head.width), 0}, kTopLeft);
    ASSERT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.width, twoLines.width);
    EXPECT_EQ(wrapped.height, twoLines.height);
    EXPECT_EQ(wrapped.rgba, twoLines.rgba);

    // A limit equal to the widest single word forces a break at every space, giving three lines.
    const int widestWord = std::max({render("aaa").width, render("bbb").width, render("ccc").width});
    const Image narrower = render("aaa bbb ccc", 20, {static_cast<float>(widestWord), 0}, kTopLeft);
    EXPECT_EQ(narrower.height, 3 * lineHeight);
    // Spaces at a break are dropped: many of them still make one break.
    const Image spaced = render("aaa      bbb", 20, {static_cast<float>(render("aaa").width + 1), 0}, kTopLeft);
    EXPECT_EQ(spaced.height, 2 * lineHeight);
}

// A word wider than the wanted width is not split: the image keeps the 10-pixel width and one
// line, and shows the word's left part from x 0 even though centring was asked for; the rest is
// cut off.
TEST(Device, KeepsAWordLongerThanTheWidthWhole)
{
    const Image natural = render("abcdefghij");
    const Image narrow = render("abcdefghij", 20, {10, 0}, kTop);
    ASSERT_TRUE(natural.ok && narrow.ok);
    EXPECT_EQ(narrow.width, 10);
    EXPECT_EQ(narrow.height, natural.height);
    EXPECT_TRUE(showsShifted(narrow, natural, 0, 0));
}

// With a wanted height of 10, below the text's own, each listed alignment shows the top 10 rows of
// the full render unshifted.
TEST(Device, ClipsTextTallerThanTheWantedHeight)
{
    const Image full = render("Hello", 20, {200, 0}, kTop);
    ASSERT_TRUE(full.ok);
    ASSERT_GT(full.height, 10);
    for (int align : {kTop, kCentre, 0x23}) {
        const Image clipped = render("Hello", 20, {200, 10}, align);
        ASSERT_TRUE(clipped.ok);
        EXPECT_EQ(clipped.height, 10);
        EXPECT_TRUE(showsShifted(clipped, full, 0, 0)) << std::hex << align;
    }
}

// CRLF and a lone CR give the same bytes as LF, and an empty line between two lines still takes a
// line's height.
TEST(Device, BreaksLinesAtEveryKindOfLineEnd)
{
    const Image lf = render("A\nB");
    ASSERT_TRUE(lf.ok);
    EXPECT_EQ(lf.height, 2 * render("A").height);
    for (const char* text : {"A\r\nB", "A\rB"}) {
        const Image other = render(text);
        EXPECT_EQ(other.width, lf.width) << text;
        EXPECT_EQ(other.rgba, lf.rgba) << text;
    }
    EXPECT_EQ(render("A\n\nB").height, 3 * render("A").height);
}

// & is drawn as a plain glyph with no special meaning, so each one adds its own width.
TEST(Device, DrawsAmpersandsAsThemselves)
{
    const Image a = render("A");
    const Image amp = render("&");
    const Image b = render("B");
    ASSERT_TRUE(amp.ok && amp.hasInk());
    EXPECT_EQ(render("A&B").width, a.width + amp.width + b.width);
    EXPECT_EQ(render("A&&B").width, a.width + 2 * amp.width + b.width);
}

// Each input is refused without touching width or height, which stay at the -1 that render set.
TEST(Device, NothingToDrawGivesAnEmptyResult)
{
    struct Case {
        const char* text;
        Size dimensions;
    };
    const std::vector<Case> cases = {
        {nullptr, {}},
        {"", {}},
        {"", {200, 100}},
        {"\n", {}}, // no width
        {"\xff\xfe", {}}, // not UTF-8
    };
    for (const Case& c : cases) {
        const Image image = render(c.text, 20, c.dimensions, kCentre);
        EXPECT_FALSE(image.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(image.width, -1);
        EXPECT_EQ(image.height, -1);
    }
}

// A font size above 32767 or below 0, wanted widths or heights above 32767, and a font whose lines
// are too tall are each refused with one log line, five in all; a width of exactly 32767 is still
// drawn.
TEST(Device, RefusesImagesBeyondASigned16BitSize)
{
    LogCapture log;
    EXPECT_FALSE(render("A", 40000).ok);
    EXPECT_FALSE(render("A", -1).ok);
    EXPECT_FALSE(render("A", 20, {40000, 0}).ok);
    EXPECT_FALSE(render("A", 20, {200, 32768}).ok);
    // Lines of a 32767-pixel font are taller than that.
    EXPECT_FALSE(render("W", 32767).ok);
    EXPECT_EQ(log.lines().size(), 5u);

    // With right alignment the ink sits at the far end of the 32767-pixel row, so hasInk also
    // shows that end was drawn.
    const Image widest = render("A", 20, {32767, 0}, kTopRight);
    ASSERT_TRUE(widest.ok);
    EXPECT_EQ(widest.width, 32767);
    EXPECT_TRUE(widest.hasInk());
}
