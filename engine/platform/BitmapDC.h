#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;

namespace engine {

// The shared rasteriser state of system-font text: the font in use, the font
// file registered last and the coverage bitmap of the last drawing. Faces are
// found by name through fontconfig and drawn with FreeType; a name fontconfig
// does not know falls back to what it matches instead. Text is drawn white on
// black, so a pixel's value is the ink's coverage.
//
// Main thread only.
class BitmapDC {
public:
    struct Extent {
        int64_t width = 0;
        int64_t height = 0;
    };

    // A drawn image must fit a signed 16-bit size on each side.
    static constexpr int kMaxSide = 32767;
    // Pixel height of the default face when a size of 0 is asked for.
    static constexpr int kStockFontHeight = 11;

    BitmapDC();
    virtual ~BitmapDC();

    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    // Makes the face (or, for a name ending in ".ttf", the font file found
    // through FileUtils) current at size pixels per em; 0 keeps the default
    // height. True when the wanted face is in use afterwards; a face nobody
    // knows gives false and fontconfig's best match is used in its place.
    bool setFont(const std::string& fontName, int size);

    // The bounding size of the text in the current font. Lines end at line
    // feeds, carriage returns and CR-LF pairs; a widthLimit of 1 or more also
    // breaks lines between words (a longer word stays whole and widens the
    // result).
    Extent sizeWithText(const std::u16string& text, int widthLimit);

    // Draws the text into a new coverage bitmap. width and height come in as
    // the wanted size (0 or less: as large as the text) and go out as the
    // bitmap's size. alignCode: low nibble horizontal (1 left, 2 right,
    // 3 centre), high nibble vertical (1 top, 2 bottom, 3 middle). Gives the
    // height of the text, or 0 when nothing was drawn.
    int drawText(const std::string& text, int& width, int& height, int alignCode);

    // Empty for an empty or malformed text.
    static std::u16string utf8ToUtf16(const std::string& text);

    // Goes back to the default face and forgets the registered font file.
    void removeCustomFont();

    // The last drawing's coverage, one byte per pixel, rows top down; null
    // when the last drawing made no bitmap.
    virtual const unsigned char* getBitmap() const;

    // The font file registered last; empty when none is.
    const std::string& getFontFilePath() const { return _fontPath; }

private:
    struct Match {
        std::string file;
        int index = 0;
        bool exact = false; // the match is the family asked for
    };

    struct Line {
        size_t begin = 0;
        size_t end = 0;
        int64_t width = 0;
    };

    FT_FaceRec_* openFace(const std::string& file, int index);
    FT_FaceRec_* matchFace(const std::string& family, bool& exact);
    bool useFace(FT_FaceRec_* face, int height);
    void useStockFont();
    int advanceOf(char32_t ch);
    std::vector<Line> layout(const std::u32string& text, int64_t widthLimit);
    // clip is left, top, right, bottom in bitmap pixels.
    void drawLine(const std::u32string& text, const Line& line, int64_t x, int64_t baseline, const int64_t clip[4]);

    FT_LibraryRec_* _library = nullptr;
    _FcConfig* _fontConfig = nullptr;
    // Opened faces by file and index, kept until the end.
    std::map<std::string, FT_FaceRec_*> _faces;
    // fontconfig's answers by family name.
    std::map<std::string, Match> _matches;

    FT_FaceRec_* _stockFace = nullptr;
    FT_FaceRec_* _font = nullptr;
    bool _fontIsStock = true;
    int _fontHeight = kStockFontHeight;
    std::string _fontFaceName;
    int _ascent = 0;
    int _lineHeight = 0;
    std::unordered_map<char32_t, int> _advances;

    std::string _fontPath;

    std::vector<unsigned char> _bitmap;
    int _bitmapWidth = 0;
    int _bitmapHeight = 0;
};

} // namespace engine
