// Draws the picture behind the director's statistics labels: the characters
// '.' to 'z' in cells of 12 x 32 pixels, ten to a row, white with the glyph's
// coverage as alpha, from DejaVu Sans Mono. The labels need
// '.', '/' and the digits; the letters make "GL calls:" readable too.
//
// Regenerate (from the repository root, with a build configured with
// -DKORVANT_TOOLS=ON): build/<dir>/tools/make-stats-digits
//   /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf tools/stats-digits.png

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kCellsPerRow = 10;
constexpr char kFirstChar = '.';
constexpr char kLastChar = 'z';
// 20 pixels gives DejaVu Sans Mono an advance of 12.
constexpr int kPixelSize = 20;

constexpr int kCellCount = kLastChar - kFirstChar + 1;
constexpr int kRows = (kCellCount + kCellsPerRow - 1) / kCellsPerRow;
constexpr int kWidth = kCellsPerRow * kCellWidth;
constexpr int kHeight = 256; // the rows (8 x 32) fill a power of two

static_assert(kRows * kCellHeight <= kHeight);

// Copies the glyph's coverage into its cell, clipped to the cell, as white
// with alpha.
void drawGlyph(const FT_Bitmap& bitmap, int left, int top, int cell, int baseline, std::vector<unsigned char>& rgba)
{
    const int cellX = (cell % kCellsPerRow) * kCellWidth;
    const int cellY = (cell / kCellsPerRow) * kCellHeight;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = baseline - top + static_cast<int>(row);
        if (y < 0 || y >= kCellHeight)
            continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            if (x < 0 || x >= kCellWidth)
                continue;
            const unsigned char coverage = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)];
            unsigned char* pixel = &rgba[(static_cast<size_t>(cellY + y) * kWidth + static_cast<size_t>(cellX + x)) * 4];
            pixel[3] = std::max(pixel[3], coverage);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s font.ttf out.png\n", argv[0]);
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)
        || FT_Set_Pixel_Sizes(face, 0, kPixelSize)) {
        std::fprintf(stderr, "cannot open the font %s\n", argv[1]);
        return 1;
    }

    // Ascender and descender centred in the cell height.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = (kCellHeight - ascender - descender) / 2 + ascender;

    // White everywhere, so filtered edges never darken towards the
    // transparent background.
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER)) {
            std::fprintf(stderr, "no glyph for '%c'\n", c);
            return 1;
        }
        const FT_GlyphSlot glyph = face->glyph;
        drawGlyph(glyph->bitmap, glyph->bitmap_left, glyph->bitmap_top, c - kFirstChar, baseline, rgba);
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!writePng(argv[2], kWidth, kHeight, rgba)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
