/*
 * Tests how NinePatchImageParser reads cap insets from the alpha of an image's top row and left
 * column, and how isNinePatchImage matches file names. Each AlphaImage builds an RGBA Image whose
 * only non-zero bytes are alphas. The parser scans either the whole image given to its constructor
 * or a frame set with setSpriteFrameInfo, and parseCapInset then returns the first marked position
 * and run length on each axis, or Rect::ZERO when nothing can be read.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// An RGBA image whose alpha bytes are given row by row (colour bytes 0).
struct AlphaImage {
    // Alphas fill pixels from the top-left in row-major order; any pixel past the end of the list
    // keeps alpha 0.
    AlphaImage(int width, int height, const std::vector<unsigned char>& alphas)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
        for (size_t i = 0; i < alphas.size(); ++i)
            pixels[i * 4 + 3] = alphas[i];
        image->initWithRawData(pixels.data(), width, height);
    }
    ~AlphaImage() { image->release(); }

    // Owned by this wrapper and released in its destructor, so each case's image lives only as
    // long as the loop iteration that made it.
    Image* image = new Image();
};

} // namespace

TEST(NinePatchImageParser, NameEndsInNinePatchSuffix)
{
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"a.9.png", true}, {"ui/button.9.png", true}, {".9.png", false},
        {"A.9.PNG", false}, {"a.png", false},       {"a.9.png.bak", false},
    };
    // Matching is case-sensitive, needs at least one character before ".9.png", and the suffix
    // must end the name.
    for (const auto& c : cases)
        EXPECT_EQ(NinePatchImageParser::isNinePatchImage(c.path), c.expected) << c.path;
}

TEST(NinePatchImageParser, FrameOfThreeWithMarksOnItsFirstTwoRightPixels)
{
    // The scan reads the position just past the frame (alpha 0 here).
    AlphaImage marks(4, 1, {0, 255, 255, 0});
    NinePatchImageParser parser;
    // The frame is 3 wide at x 0; marks at x 1 and 2 give origin.x 1 and width 2.
    parser.setSpriteFrameInfo(marks.image, Rect(0, 0, 3, 1), false);
    const Rect insets = parser.parseCapInset();
    EXPECT_EQ(insets.origin.x, 1.0f);
    EXPECT_EQ(insets.size.width, 2.0f);
}

TEST(NinePatchImageParser, InsetsOfWholeImages)
{
    const struct {
        const char* name;
        int width, height;
        std::vector<unsigned char> alphas;
        Rect expected;
    } cases[] = {
        {"marks on both edges", 5, 5,
         {0, 255, 255, 255, 0, //
          255, 0, 0, 0, 0,     //
          255, 0, 0, 0, 0,     //
          0, 0, 0, 0, 0,       //
          0, 0, 0, 0, 0},
         Rect(1, 1, 3, 2)},
        // A mark that reaches the image's edge ends at the position past it.
        {"mark up to the right edge", 4, 2, {0, 0, 255, 255, 0, 0, 0, 0}, Rect(2, 0, 2, 0)},
        {"no marks", 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, Rect::ZERO},
    };
    // First case: top-row marks at x 1 to 3 give x 1 and width 3, and left-column marks at y 1 to
    // 2 give y 1 and height 2. In the second case the left column has no mark, so that axis stays
    // 0 while x is 2 and width 2.
    for (const auto& c : cases) {
        AlphaImage image(c.width, c.height, c.alphas);
        const Rect insets = NinePatchImageParser(image.image).parseCapInset();
        EXPECT_TRUE(insets.equals(c.expected)) << c.name << ": " << insets.origin.x << ", " << insets.origin.y
                                               << ", " << insets.size.width << ", " << insets.size.height;
    }
}

TEST(NinePatchImageParser, RotatedFrameSwapsTheAxes)
{
    // Stored 3 x 5 and rotated: the scanned frame is 5 wide and 3 high, its
    // vertical marks in column 4.
    AlphaImage sheet(6, 4,
                     {0, 255, 255, 0, 0, 0, //
                      0, 0, 0, 0, 255, 0,   //
                      0, 0, 0, 0, 0, 0,     //
                      0, 0, 0, 0, 0, 0});
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(sheet.image, Rect(0, 0, 3, 5), true);
    // The marks at x 1 to 2 of row 0 and at (4, 1) only produce insets 2, 2, 1, 2 once the axes
    // are swapped for the rotated frame.
    EXPECT_TRUE(parser.parseCapInset().equals(Rect(2, 2, 1, 2)));
}

TEST(NinePatchImageParser, WithoutAnImageThereAreNoInsets)
{
    NinePatchImageParser noImage;
    EXPECT_TRUE(noImage.parseCapInset().equals(Rect::ZERO));
}

TEST(NinePatchImageParser, FramesNoImageCanHoldHaveNoInsets)
{
    AlphaImage marks(4, 1, {0, 255, 255, 0});
    const Rect frames[] = {
        Rect(3e9f, 0, 3, 1),
        Rect(2147483000.0f, 0, 2000, 1),
        Rect(0, 0, NAN, 1),
        Rect(0, 0, 3, INFINITY),
        Rect(-1, 0, 3, 1),
    };
    // Each frame has an origin or size that is negative, not finite, beyond the int range, or
    // whose end overflows int (2147483000 + 2000 is above 2147483647). Every one must give
    // Rect::ZERO rather than a scan.
    for (const Rect& frame : frames) {
        NinePatchImageParser parser;
        parser.setSpriteFrameInfo(marks.image, frame, false);
        EXPECT_TRUE(parser.parseCapInset().equals(Rect::ZERO)) << frame.origin.x << ", " << frame.size.width;
    }
}
