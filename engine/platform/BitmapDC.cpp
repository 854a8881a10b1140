/*
 * Renders text with FreeType into a coverage bitmap of one byte per pixel, and finds faces through
 * fontconfig. setFont turns a file path or a family name into a face: openFace caches faces by
 * index and file, matchFace caches fontconfig's answer for each family, and useFace sets the size
 * and records the ascent and line height. sizeWithText and drawText both decode the text to code
 * points and run layout, which splits lines at breaks and, when a limit is set, between words,
 * using advances cached per face. drawText then places the text block in the wanted size and clips
 * it, and drawLine rasterises each glyph outline through blendSpans into the bitmap that getBitmap
 * returns.
 */
#include "engine/platform/BitmapDC.h"

#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cinttypes>

namespace engine {

namespace {

// What fontconfig calls the desktop's default face.
constexpr char kStockFamily[] = "sans-serif";

constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 3;
// The vertical codes reuse the horizontal numbers. Top needs no constant, because any value other
// than bottom or middle leaves the block at offset 0.
constexpr int kAlignBottom = 2;
constexpr int kAlignMiddle = 3;

// Hinted outlines: advances come out in whole pixels, and outlines can be
// rasterised straight into the clipped bitmap.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;

// Each CR or LF ends a line; layout folds a CR-LF pair into a single break.
bool isLineBreak(char32_t c)
{
    return c == U'\n' || c == U'\r';
}

// Only space and tab are break points; any other character, including other whitespace, counts as
// part of a word.
bool isBreakSpace(char32_t c)
{
    return c == U' ' || c == U'\t';
}

// Joins a high surrogate followed by a low one into a single code point. For example, D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate passes through as its own
// value.
std::u32string toCodePoints(const std::u16string& text)
{
    std::u32string chars;
    chars.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            chars.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            chars.push_back(unit);
        }
    }
    return chars;
}

// Reaches blendSpans through the raster params' user pointer; rows run top down, each width bytes
// long.
struct Canvas {
    unsigned char* pixels;
    int width;
    int height;
};

// FreeType hands over coverage spans with y growing upwards from the
// bitmap's bottom row.
void blendSpans(int y, int count, const FT_Span* spans, void* user)
{
    const auto* canvas = static_cast<const Canvas*>(user);
    // Flips FreeType's bottom-up row to a top-down one: with a height of 20, span row 0 lands in
    // bitmap row 19.
    const int row = canvas->height - 1 - y;
    if (row < 0 || row >= canvas->height)
        return;
    unsigned char* line = canvas->pixels + static_cast<size_t>(row) * canvas->width;
    for (int i = 0; i < count; ++i) {
        // Span ends are clamped to the row, so a span that reaches past either edge writes only
        // inside it.
        const int begin = std::max<int>(spans[i].x, 0);
        const int end = std::min<int>(spans[i].x + spans[i].len, canvas->width);
        // For example, coverage 128 over a value of 128 gives 128 + (128*127+127)/255 = 192, while
        // full coverage always gives 255.
        const unsigned coverage = spans[i].coverage;
        // White laid over what is there, so neighbouring glyph edges add up.
        for (int x = begin; x < end; ++x)
            line[x] = static_cast<unsigned char>(line[x] + (coverage * (255u - line[x]) + 127u) / 255u);
    }
}

} // namespace

// If FreeType fails to start, _library stays null and openFace returns null, so no face is ever
// current and drawText returns 0.
BitmapDC::BitmapDC()
{
    if (FT_Init_FreeType(&_library) != 0)
        _library = nullptr;
    _fontConfig = FcInitLoadConfigAndFonts();
    bool exact = false;
    // The stock face is looked up once and kept as the fallback, whatever family fontconfig hands
    // back, so exact is ignored here.
    _stockFace = matchFace(kStockFamily, exact);
    useStockFont();
}

// Faces are released before the library that owns them. _stockFace and _font point into _faces and
// are not freed separately.
BitmapDC::~BitmapDC()
{
    for (auto& [key, face] : _faces)
        FT_Done_Face(face);
    if (_library)
        FT_Done_FreeType(_library);
    if (_fontConfig)
        FcConfigDestroy(_fontConfig);
}

// The key joins index and path ("1:/f.ttc"), which keeps the faces of one collection file apart.
// An empty path gives null, and that is how callers skip the file route.
FT_FaceRec_* BitmapDC::openFace(const std::string& file, int index)
{
    if (!_library || file.empty())
        return nullptr;
    const std::string key = std::to_string(index) + ':' + file;
    if (auto it = _faces.find(key); it != _faces.end())
        return it->second;
    FT_Face face = nullptr;
    // A failed open is not cached, so the next call tries again.
    if (FT_New_Face(_library, file.c_str(), index, &face) != 0)
        return nullptr;
    _faces.emplace(key, face);
    return face;
}

// Fontconfig is asked once per family. The Match is cached even when it is empty because nothing
// matched, and later calls only reopen the cached face. exact comes from the cached match.
FT_FaceRec_* BitmapDC::matchFace(const std::string& family, bool& exact)
{
    auto it = _matches.find(family);
    if (it == _matches.end()) {
        Match match;
        FcPattern* pattern = _fontConfig ? FcPatternCreate() : nullptr;
        if (pattern) {
            // The name goes in as a plain value: fontconfig's pattern syntax
            // must not apply to it.
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            // Only scalable fonts are asked for, because glyphs are rendered from outlines.
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(_fontConfig, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* found = FcFontMatch(_fontConfig, pattern, &result)) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
                    match.file = reinterpret_cast<const char*>(file);
                    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
                    FcChar8* name = nullptr;
                    // A match can carry several family names; any of them equal to the request,
                    // ignoring case, makes the match exact.
                    for (int n = 0; FcPatternGetString(found, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
                            match.exact = true;
                    }
                }
                // match.file is a std::string copy, so it survives destroying the pattern that
                // owns the string.
                FcPatternDestroy(found);
            }
            FcPatternDestroy(pattern);
        }
        it = _matches.emplace(family, std::move(match)).first;
    }
    exact = it->second.exact;
    return openFace(it->second.file, it->second.index);
}

// Sets the face to height pixels per em and reads the 26.6 fixed-point metrics, rounding up: an
// ascender of 700 gives (700+63)>>6 = 11. On failure the previous font and metrics stay as they
// were.
bool BitmapDC::useFace(FT_FaceRec_* face, int height)
{
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0)
        return false;
    _font = face;
    _fontHeight = height;
    const FT_Size_Metrics& metrics = face->size->metrics;
    _ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-metrics.descender + 63) >> 6);
    _lineHeight = _ascent + descent;
    if (_ascent < 0 || _lineHeight < 1) {
        // A font without vertical metrics still gets a line of its size.
        _ascent = height;
        _lineHeight = height;
    }
    // Advances belong to one face at one size, so every switch empties the cache.
    _advances.clear();
    return true;
}

void BitmapDC::useStockFont()
{
    _fontIsStock = true;
    _fontFaceName.clear();
    // If even the stock face cannot be used, _font becomes null and the metrics zero, which makes
    // drawText draw nothing.
    if (!useFace(_stockFace, kStockFontHeight)) {
        _font = nullptr;
        _fontHeight = kStockFontHeight;
        _ascent = 0;
        _lineHeight = 0;
        _advances.clear();
    }
}

bool BitmapDC::setFont(const std::string& fontName, int size)
{
    // An out-of-range size drops any custom font back to the stock face before failing.
    if (size < 0 || size > kMaxSide) {
        removeCustomFont();
        return false;
    }

    FileUtils* files = FileUtils::getInstance();
    // Directory parts are dropped from the name. For a ".ttf" name, the face name is the file's
    // base name without its extension: "fonts/Marker Felt.ttf" gives "Marker Felt".
    const size_t slash = fontName.rfind('/');
    const std::string baseName = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    std::string fontPath;
    std::string faceName = baseName;
    if (files->getFileExtension(fontName) == ".ttf") {
        fontPath = files->fullPathForFilename(fontName);
        faceName = baseName.substr(0, baseName.rfind('.'));
    }

    const int height = size != 0 ? size : kStockFontHeight;
    // With the same face name and height in use, nothing is redone, and the registered path stays
    // as it was.
    if (_font && _fontHeight == height && _fontFaceName == faceName)
        return true;

    // Resetting first means any failure below leaves the stock font in use rather than a
    // half-changed state.
    removeCustomFont();
    if (!fontPath.empty())
        _fontPath = fontPath;

    // A font file given by path is used as it is, whatever family it names.
    bool exact = true;
    // A plain family name has an empty path and goes straight to fontconfig. A .ttf file that
    // cannot be opened falls back to matching its base name.
    FT_Face face = openFace(fontPath, 0);
    if (!face)
        face = faceName.empty() ? _stockFace : matchFace(faceName, exact);

    if (!useFace(face, height)) {
        useStockFont();
        return false;
    }
    _fontIsStock = false;
    _fontFaceName = faceName;
    return exact;
}

void BitmapDC::removeCustomFont()
{
    if (!_fontIsStock)
        useStockFont();
    _fontPath.clear();
}

int BitmapDC::advanceOf(char32_t ch)
{
    if (auto it = _advances.find(ch); it != _advances.end())
        return it->second;
    int advance = 0;
    if (_font && FT_Load_Glyph(_font, FT_Get_Char_Index(_font, ch), kLoadFlags) == 0)
        advance = std::max(0, static_cast<int>((_font->glyph->advance.x + 32) >> 6));
    _advances.emplace(ch, advance);
    return advance;
}

// Returns [begin, end) index ranges with pixel widths. With a limit of 50 and an advance of 10 per
// character, "aaa bbb" first gives a line of width 30. The space and next word would make 30+10+30
// = 70 > 50, so the result is "aaa" (30) and "bbb" (30).
std::vector<BitmapDC::Line> BitmapDC::layout(const std::u32string& text, int64_t widthLimit)
{
    std::vector<Line> lines;
    const size_t count = text.size();
    size_t pos = 0;
    for (;;) {
        size_t end = pos;
        while (end < count && !isLineBreak(text[end]))
            ++end;

        size_t lineStart = pos;
        int64_t lineWidth = 0;
        size_t i = pos;
        while (i < end) {
            const size_t spaceStart = i;
            int64_t spaceWidth = 0;
            while (i < end && isBreakSpace(text[i]))
                spaceWidth += advanceOf(text[i++]);
            const size_t wordStart = i;
            int64_t wordWidth = 0;
            while (i < end && !isBreakSpace(text[i]))
                wordWidth += advanceOf(text[i++]);
            // Break before a word that overflows, unless it opens the line;
            // the spaces at the break belong to neither line.
            if (widthLimit >= 1 && spaceStart > lineStart && wordStart < i
                && lineWidth + spaceWidth + wordWidth > widthLimit) {
                lines.push_back({lineStart, spaceStart, lineWidth});
                lineStart = wordStart;
                lineWidth = wordWidth;
            } else {
                lineWidth += spaceWidth + wordWidth;
            }
        }
        // Every hard line adds a Line, so an empty line, or a break at the end of the text, still
        // adds a line of height.
        lines.push_back({lineStart, end, lineWidth});

        if (end >= count)
            break;
        pos = end + (text[end] == U'\r' && end + 1 < count && text[end + 1] == U'\n' ? 2 : 1);
    }
    return lines;
}

BitmapDC::Extent BitmapDC::sizeWithText(const std::u16string& text, int widthLimit)
{
    Extent extent;
    if (text.empty())
        return extent;
    const std::vector<Line> lines = layout(toCodePoints(text), widthLimit);
    for (const Line& line : lines)
        extent.width = std::max(extent.width, line.width);
    // Height counts whole lines: 3 lines at a line height of 14 give 42.
    extent.height = static_cast<int64_t>(lines.size()) * _lineHeight;
    return extent;
}

int BitmapDC::drawText(const std::string& text, int& width, int& height, int alignCode)
{
    // The old bitmap is dropped first, so after any early return getBitmap gives null.
    _bitmap.clear();
    _bitmapWidth = 0;
    _bitmapHeight = 0;

    const std::u16string utf16 = utf8ToUtf16(text);
    if (utf16.empty())
        return 0;
    // For example, 0x32 gives horizontal 2 (right) and vertical 3 (middle).
    const int horizontal = alignCode & 0x0F;
    const int vertical = (alignCode >> 4) & 0x0F;

    const int64_t wantedWidth = width;
    const int64_t wantedHeight = height;
    const std::u32string chars = toCodePoints(utf16);
    const std::vector<Line> lines = layout(chars, wantedWidth >= 1 ? wantedWidth : 0);
    int64_t measuredWidth = 0;
    for (const Line& line : lines)
        measuredWidth = std::max(measuredWidth, line.width);
    const int64_t measuredHeight = static_cast<int64_t>(lines.size()) * _lineHeight;

    // The text block's rectangle: left, top, right, bottom.
    int64_t rect[4] = {0, 0, measuredWidth, measuredHeight};
    int64_t outWidth = measuredWidth;
    int64_t outHeight = measuredHeight;
    bool clipToRect = true;
    // With a wanted width, the output takes the wanted size and the block is offset inside it.
    // Without one, the bitmap is the measured size and alignment only shifts lines within the
    // block.
    if (wantedWidth >= 1) {
        outWidth = wantedWidth;
        outHeight = wantedHeight;
        int64_t offsetX = 0;
        int64_t offsetY = 0;
        // A block wider than the wanted width starts at 0, and its excess is clipped at the
        // bitmap's edge.
        if (horizontal != kAlignLeft && measuredWidth < wantedWidth)
            offsetX = horizontal == kAlignRight ? wantedWidth - measuredWidth : (wantedWidth - measuredWidth) / 2;
        if (wantedHeight <= 0) {
            outHeight = measuredHeight;
            clipToRect = false;
        } else if (wantedHeight < measuredHeight) {
            rect[3] = wantedHeight;
        } else {
            // Room to spare: a wanted height of 100 with a measured height of 40 and middle
            // alignment gives offsetY 30.
            clipToRect = false;
            if (vertical == kAlignBottom)
                offsetY = wantedHeight - measuredHeight;
            else if (vertical == kAlignMiddle)
                offsetY = (wantedHeight - measuredHeight) / 2;
        }
        rect[0] += offsetX;
        rect[2] += offsetX;
        rect[1] += offsetY;
        rect[3] += offsetY;
    }

    if (outWidth > kMaxSide || outHeight > kMaxSide) {
        log("BitmapDC: a text image of %" PRId64 " x %" PRId64 " pixels is too large", outWidth, outHeight);
        return 0;
    }
    // This also catches text that is only line breaks with no wanted width, since its measured
    // width is 0.
    if (outWidth < 1 || outHeight < 1 || !_font)
        return 0;

    // The caller's width and height change only when a bitmap is actually made.
    width = static_cast<int>(outWidth);
    height = static_cast<int>(outHeight);
    _bitmapWidth = width;
    _bitmapHeight = height;
    _bitmap.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

    int64_t clip[4] = {0, 0, outWidth, outHeight};
    if (clipToRect) {
        clip[0] = std::max(clip[0], rect[0]);
        clip[1] = std::max(clip[1], rect[1]);
        clip[2] = std::min(clip[2], rect[2]);
        clip[3] = std::min(clip[3], rect[3]);
    }
    const int64_t rectWidth = rect[2] - rect[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t top = rect[1] + static_cast<int64_t>(i) * _lineHeight;
        // Ink may reach a little above its line, never a whole line.
        if (top >= clip[3] + _lineHeight)
            break;
        int64_t x = rect[0];
        if (horizontal == kAlignRight)
            x += rectWidth - lines[i].width;
        else if (horizontal == kAlignCentre)
            x += (rectWidth - lines[i].width) / 2;
        drawLine(chars, lines[i], x, top + _ascent, clip);
    }
    // Returns the measured text height rather than the bitmap height, capped at the int range.
    return static_cast<int>(std::min<int64_t>(measuredHeight, INT32_MAX));
}

// FreeType renders directly through blendSpans. The clip box, turned into bottom-up rows, keeps
// every span inside clip.
void BitmapDC::drawLine(const std::u32string& text, const Line& line, int64_t x, int64_t baseline,
                        const int64_t clip[4])
{
    if (clip[0] >= clip[2] || clip[1] >= clip[3])
        return;
    Canvas canvas {_bitmap.data(), _bitmapWidth, _bitmapHeight};
    FT_Raster_Params params {};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = blendSpans;
    params.user = &canvas;
    // In whole pixels, y up from the bitmap's bottom edge.
    params.clip_box.xMin = clip[0];
    // For example, a clip from row 10 to row 40 in a 100-row bitmap gives yMin 60 and yMax 90.
    params.clip_box.yMin = _bitmapHeight - clip[3];
    params.clip_box.xMax = clip[2];
    params.clip_box.yMax = _bitmapHeight - clip[1];

    int64_t pen = x;
    for (size_t i = line.begin; i < line.end; ++i) {
        // The advance is read before the glyph is loaded, because advanceOf may load a different
        // glyph into the same slot.
        const int advance = advanceOf(text[i]);
        // Glyphs more than a line height past the clip's right edge are skipped, but the pen still
        // advances.
        if (pen < clip[2] + _lineHeight
            && FT_Load_Glyph(_font, FT_Get_Char_Index(_font, text[i]), kLoadFlags) == 0
            && _font->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline& outline = _font->glyph->outline;
            FT_BBox box;
            FT_Outline_Get_CBox(&outline, &box);
            // The box is in 26.6 units relative to the pen and baseline, widened outwards to whole
            // pixels.
            const int64_t left = pen + (box.xMin >> 6);
            const int64_t right = pen + ((box.xMax + 63) >> 6);
            const int64_t top = baseline - ((box.yMax + 63) >> 6);
            const int64_t bottom = baseline - (box.yMin >> 6);
            // Only glyphs that touch the clip are moved into place, so no
            // far-off coordinate reaches the rasteriser.
            if (left < clip[2] && right > clip[0] && top < clip[3] && bottom > clip[1]) {
                // The shift is in 26.6 units: x is the pen, and y is the baseline measured up from
                // the bitmap's bottom.
                FT_Outline_Translate(&outline, static_cast<FT_Pos>(pen * 64),
                                     static_cast<FT_Pos>((_bitmapHeight - baseline) * 64));
                FT_Outline_Render(_library, &outline, &params);
            }
        }
        pen += advance;
    }
}

std::u16string BitmapDC::utf8ToUtf16(const std::string& text)
{
    std::u16string utf16;
    // A failed conversion gives an empty string rather than a partial one, so drawText draws
    // nothing.
    if (!StringUtils::UTF8ToUTF16(text, utf16))
        return {};
    return utf16;
}

const unsigned char* BitmapDC::getBitmap() const
{
    return _bitmap.empty() ? nullptr : _bitmap.data();
}

} // namespace engine
