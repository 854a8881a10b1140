#pragma once

#include "engine/2d/Font.h"
#include "engine/2d/GlyphCollection.h"
#include "engine/math/Rect.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// A TrueType font read through FreeType: glyph bitmaps (plain coverage, an
// outline blended with the glyph into two-byte pixels, or a signed distance
// field), kerning and the line height for its atlas. The bytes of a font
// file are loaded once and shared by every FontFreeType of that path.
// Main thread only.
class FontFreeType : public Font {
public:
    // Pixels of margin around a distance-field glyph.
    static constexpr int DistanceMapSpread = 3;

    // Reference count 1, not autoreleased; null when the file is missing or
    // empty, FreeType cannot read it, it has no usable character map or the
    // size is refused. outline is in points (0: none).
    static FontFreeType* create(const std::string& fontPath, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);

    // Ends the process-wide FreeType library when it was started.
    static void shutdownFreeType();
    // The process-wide library, started on first use; null when FreeType
    // cannot start.
    static FT_Library getFTLibrary();

    ~FontFreeType() override;

    // The atlas, made on the first call (the atlas then holds the font's
    // only reference); the same pointer afterwards.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getFontMaxHeight() const override { return _lineHeight; }

    // Pixels; 0 when the face has no kerning for the pair.
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;
    // The face's ascender in pixels.
    int getFontAscender() const;
    FT_Encoding getEncoding() const { return _encoding; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Pixels (the outline in points times the content scale factor).
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }
    // The UTF-8 glyphs the atlas renders at creation; null for DYNAMIC.
    const char* getCurrentGlyphCollection() const;

    // The glyph image of a character code, or null (then outRect has zero
    // size and xAdvance is 0). outRect: bearing x, minus bearing y, width,
    // height, pixels. Plain and distance-field fonts get FreeType's own
    // bitmap (valid until the next load); outlined fonts get a two-byte
    // image (outline, glyph) that renderCharAt frees.
    unsigned char* getGlyphBitmap(unsigned long code, long& outWidth, long& outHeight, Rect& outRect,
                                  int& xAdvance);
    // Writes a glyph image from getGlyphBitmap into a page of 512-pixel
    // rows at (posX, posY): a distance field of (w + 6) x (h + 6) bytes,
    // w x h two-byte pixels for an outlined font, else w x h bytes. The
    // caller keeps the block inside the page.
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

    // The signed distance field of a coverage image: (width + 6) x
    // (height + 6) bytes from malloc, 128 on the edge, higher inside, lower
    // outside, 16 levels per pixel. The glyph sits at columns 3 to
    // width + 2 and rows 0 to height - 1.
    static unsigned char* makeDistanceMap(const unsigned char* img, long width, long height);

    // Bytes of each cached font file by path (tests look at the sharing).
    static int getFontDataReferenceCount(const std::string& fontPath);

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    bool createFontObject(const std::string& fontName, int fontSize);
    // The outline of the glyph in the slot as a w x h coverage image (malloc)
    // and its grid-fitted box, pixels; null when it cannot be stroked.
    unsigned char* getGlyphBitmapWithOutline(FT_BBox& bbox);

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr; // not owned
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    // The last glyph converted to 8-bit rows, when FreeType's own was not.
    std::vector<unsigned char> _glyphScratch;
    // Kerning by pair (first << 16 | second): labels lay out the same pairs
    // frame after frame, and each costs FreeType two char-map searches and a
    // pair search. Emptied when full, so that no text makes it grow unbounded.
    mutable std::unordered_map<uint32_t, int> _kerningByPair;
};

} // namespace engine
