/*
 * Wraps a FreeType face as a font that renders glyph images on demand for a FontAtlas, with an
 * optional outline or signed distance field. The FreeType library is started on first use and
 * shared by every font. File bytes are shared per path in a reference-counted cache, because a
 * memory face reads straight from those bytes. getGlyphBitmap loads a glyph and normalises its
 * bitmap to 8-bit coverage. When an outline is set, it blends the stroked border and the glyph
 * into a two-channel image. renderCharAt copies the result into an atlas page, passing it through
 * makeDistanceMap first when distance fields are on. Kerning comes from the face and is cached per
 * pair.
 */
#include "engine/2d/FontFreeType.h"

#include "engine/2d/ContentScale.h"
#include "engine/2d/FontAtlas.h"
#include "engine/base/Data.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

// The library handle and whether it is live. shutdownFreeType resets both, so getFTLibrary can
// start the library again later.
FT_Library s_library = nullptr;
bool s_freeTypeInitialised = false;

// The fonts holding a stroker: closing the library frees their faces but not
// their strokers, so its shutdown frees those of the fonts still alive.
// Never destroyed: the engine may shut FreeType down from an exit handler,
// after static objects are gone.
std::unordered_set<FontFreeType*>& strokedFonts()
{
    static auto* s_fonts = new std::unordered_set<FontFreeType*>();
    return *s_fonts;
}

// The atlas clips a glyph to its page; a font whose glyph would render much
// larger than a page (FreeType allows 32767 pixels a side) is not allowed to
// make FreeType allocate and clear that bitmap.
constexpr long kMaxGlyphSide = 2 * FontAtlas::CacheTextureWidth;

// The bytes of a font file, shared by every font object of its path.
struct FontData {
    // Must outlive every face made from it, because a memory face reads these bytes directly.
    Data bytes;
    // Counts the font objects created for this path. The entry goes when the last destructor
    // brings the count to zero.
    int referenceCount = 0;
};

std::unordered_map<std::string, FontData>& fontDataCache()
{
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

// Writes only one or two bytes, which covers code points below 0x800. The glyph sets built here
// stay below 0x100.
void appendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

const std::string& neheGlyphs()
{
    // Printable ASCII from 0x21 to 0x7E, then a space. Built once, on first use.
    static const std::string glyphs = [] {
        std::string s;
        for (char32_t ch = 0x21; ch <= 0x7E; ++ch)
            appendUtf8(s, ch);
        s += ' ';
        return s;
    }();
    return glyphs;
}

const std::string& asciiGlyphs()
{
    static const std::string glyphs = [] {
        // Quote and exclamation mark, then 0x23 to 0x7E, then 0xA1 to 0xFE as two-byte UTF-8, then
        // a space. These are rendered when the atlas is created.
        std::string s = "\"!";
        for (char32_t ch = 0x23; ch <= 0x7E; ++ch)
            appendUtf8(s, ch);
        for (char32_t ch = 0xA1; ch <= 0xFE; ++ch)
            appendUtf8(s, ch);
        s += ' ';
        return s;
    }();
    return glyphs;
}

// The anti-aliased Euclidean distance transform (Gustavson and Strand,
// "edtaa3"): distances to the edge of a coverage image with sub-pixel
// accuracy, estimating where the edge crosses each partly covered pixel from
// the local gradient.

constexpr double kSqrt2 = 1.4142136;
// Marks "no edge found". It is far larger than any distance within a glyph image.
constexpr double kFar = 1000000.0;

// Normalised Sobel-like gradient of the edge pixels (0 < value < 1).
void computegradient(const double* img, int w, int h, double* gx, double* gy)
{
    // Border pixels are skipped, so their gradients keep whatever the caller stored (zeros in
    // makeDistanceMap).
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (img[k] > 0.0 && img[k] < 1.0) {
                // Sobel weights with sqrt 2 on the axis neighbours. Only pixels with coverage
                // strictly between 0 and 1 count as edge pixels and get a gradient.
                gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1]
                    + kSqrt2 * img[k + 1] + img[k + w + 1];
                gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1]
                    + kSqrt2 * img[k + w] + img[k + w + 1];
                const double length = gx[k] * gx[k] + gy[k] * gy[k];
                if (length > 0.0) {
                    const double root = std::sqrt(length);
                    gx[k] /= root;
                    gy[k] /= root;
                }
            }
        }
    }
}

// Distance from a pixel's centre to the edge through it, for coverage a and
// edge normal (gx, gy).
double edgedf(double gx, double gy, double a)
{
    // An axis-aligned or missing gradient uses the linear estimate. Example: coverage 0.25 lies
    // 0.25 outside the edge, and coverage 0.75 lies -0.25, which is inside.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // a1 is the coverage at which the edge leaves the pixel's corner triangle. For a diagonal
    // normal (gx = gy) a1 is 0.5. Coverage 0.5 then falls to the last formula, which gives -0.7071
    // + 0.7071 = 0, an edge through the centre.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

struct DistanceField {
    const double* img;
    const double* gx;
    const double* gy;
    int w;

    // Distance from a pixel to the edge pixel that neighbour c points to,
    // the pixel lying (xi, yi) away from that edge pixel.
    double distaa3(int c, int xc, int yc, int xi, int yi) const
    {
        // c's stored offset (xc, yc) points from c back to its edge pixel.
        const int closest = c - xc - yc * w;
        double a = std::clamp(img[closest], 0.0, 1.0);
        // An edge pixel with no coverage gives kFar, so that candidate never wins.
        if (a == 0.0)
            return kFar;
        const double dx = xi;
        const double dy = yi;
        const double di = std::sqrt(dx * dx + dy * dy);
        // At zero offset the pixel is its own edge pixel and uses its gradient. Otherwise the
        // offset's direction stands in for the edge normal.
        const double df = di == 0.0 ? edgedf(gx[closest], gy[closest], a) : edgedf(dx, dy, a);
        return di + df;
    }
};

void edtaa3(const double* img, const double* gx, const double* gy, int w, int h, short* distx, short* disty,
            double* dist)
{
    const DistanceField field{img, gx, gy, w};
    const int n = w * h;
    // Starting state: empty pixels far, edge pixels at their sub-pixel distance, full pixels 0.
    // Pixels at 0 or below are never updated.
    for (int i = 0; i < n; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0)
            dist[i] = kFar;
        else if (img[i] < 1.0)
            dist[i] = edgedf(gx[i], gy[i], img[i]);
        else
            dist[i] = 0.0;
    }

    const int offsetU = -w;
    const int offsetD = w;
    const int offsetL = -1;
    const int offsetR = 1;
    const int offsetUL = -w - 1;
    const int offsetUR = -w + 1;
    const int offsetDL = w - 1;
    const int offsetDR = w + 1;
    constexpr double epsilon = 1e-3;

    bool changed = false;
    // Takes neighbour c's edge pixel for pixel i when that is closer.
    auto tryNeighbour = [&](int i, int c, int stepX, int stepY, double& olddist) {
        const int cdistx = distx[c];
        const int cdisty = disty[c];
        const int newdistx = cdistx + stepX;
        const int newdisty = cdisty + stepY;
        const double newdist = field.distaa3(c, cdistx, cdisty, newdistx, newdisty);
        // A candidate must beat the current distance by more than epsilon, so tiny gains do not
        // count as a change.
        if (newdist < olddist - epsilon) {
            distx[i] = static_cast<short>(newdistx);
            disty[i] = static_cast<short>(newdisty);
            dist[i] = newdist;
            olddist = newdist;
            changed = true;
        }
    };

    // Alternates downward and upward sweeps until a full round changes nothing. Each pixel then
    // refers to the nearest edge pixel these propagations reached.
    do {
        changed = false;
        // Rows top to bottom (but the first), from above and the sides.
        for (int y = 1; y < h; ++y) {
            // The leftmost column comes first, where only the up and up-right neighbours exist.
            int i = y * w;
            double olddist = dist[i];
            if (olddist > 0) {
                tryNeighbour(i, i + offsetU, 0, 1, olddist);
                if (w > 1)
                    tryNeighbour(i, i + offsetUR, -1, 1, olddist);
            }
            ++i;
            for (int x = 1; x < w - 1; ++x, ++i) {
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                tryNeighbour(i, i + offsetL, 1, 0, olddist);
                tryNeighbour(i, i + offsetUL, 1, 1, olddist);
                tryNeighbour(i, i + offsetU, 0, 1, olddist);
                tryNeighbour(i, i + offsetUR, -1, 1, olddist);
            }
            if (w > 1) {
                olddist = dist[i];
                if (olddist > 0) {
                    tryNeighbour(i, i + offsetL, 1, 0, olddist);
                    tryNeighbour(i, i + offsetUL, 1, 1, olddist);
                    tryNeighbour(i, i + offsetU, 0, 1, olddist);
                }
            }
            // Then right to left along the same row, so a distance found to the right in this pass
            // can spread left.
            i = y * w + w - 2;
            for (int x = w - 2; x >= 0; --x, --i) {
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                tryNeighbour(i, i + offsetR, -1, 0, olddist);
            }
        }
        // Rows bottom to top (but the last), from below and the sides.
        for (int y = h - 2; y >= 0; --y) {
            // Mirrors the downward sweep: the rightmost column first, with only the down and
            // down-left neighbours.
            int i = y * w + w - 1;
            double olddist = dist[i];
            if (olddist > 0) {
                tryNeighbour(i, i + offsetD, 0, -1, olddist);
                if (w > 1)
                    tryNeighbour(i, i + offsetDL, 1, -1, olddist);
            }
            --i;
            for (int x = w - 2; x > 0; --x, --i) {
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                tryNeighbour(i, i + offsetR, -1, 0, olddist);
                tryNeighbour(i, i + offsetDR, -1, -1, olddist);
                tryNeighbour(i, i + offsetD, 0, -1, olddist);
                tryNeighbour(i, i + offsetDL, 1, -1, olddist);
            }
            if (w > 1) {
                olddist = dist[i];
                if (olddist > 0) {
                    tryNeighbour(i, i + offsetR, -1, 0, olddist);
                    tryNeighbour(i, i + offsetDR, -1, -1, olddist);
                    tryNeighbour(i, i + offsetD, 0, -1, olddist);
                }
            }
            // Then left to right along the row, spreading distances rightward.
            i = y * w + 1;
            for (int x = 1; x < w; ++x, ++i) {
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                tryNeighbour(i, i + offsetL, 1, 0, olddist);
            }
        }
    } while (changed);
}

// The glyph slot's bitmap as 8-bit coverage rows exactly width bytes apart:
// FreeType's own buffer when it already is one, else a converted copy in
// scratch (embedded strikes may be 1, 2 or 4 bits per pixel, or padded).
// Null for an empty bitmap or a pixel mode without coverage.
unsigned char* coverageOf(const FT_Bitmap& bitmap, std::vector<unsigned char>& scratch)
{
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    if (width == 0 || rows == 0 || !bitmap.buffer)
        return nullptr;
    // 8-bit coverage whose rows are exactly width bytes apart is returned as it is, with no copy.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch == static_cast<int>(width))
        return bitmap.buffer;

    int bits = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bits = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bits = 2;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bits = 4;
        break;
    case FT_PIXEL_MODE_GRAY:
        bits = 8;
        break;
    default:
        return nullptr;
    }
    // levels is the largest sample value: 1, 3, 15 or 255. value * 255 / levels stretches it to a
    // byte. Example: a 2-bit sample of 2 becomes 170.
    const unsigned levels = (1u << bits) - 1u;
    scratch.assign(static_cast<size_t>(width) * rows, 0);
    for (unsigned y = 0; y < rows; ++y) {
        const long pitch = bitmap.pitch;
        // With a negative pitch, row y is read rows - 1 - y rows of |pitch| bytes into the buffer.
        const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<long>(y) * pitch
                                              : bitmap.buffer + static_cast<long>(rows - 1 - y) * -pitch;
        for (unsigned x = 0; x < width; ++x) {
            const unsigned bit = x * static_cast<unsigned>(bits);
            // Samples are packed most significant bits first. Example: at 1 bit, pixel 3 is byte 0
            // shifted right by 8 - 1 - 3 = 4.
            const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & levels;
            scratch[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(value * 255u / levels);
        }
    }
    return scratch.data();
}

} // namespace

FT_Library FontFreeType::getFTLibrary()
{
    // A failed init leaves the flag false, so the next call tries again.
    if (!s_freeTypeInitialised) {
        if (FT_Init_FreeType(&s_library) == 0)
            s_freeTypeInitialised = true;
        else
            s_library = nullptr;
    }
    return s_library;
}

void FontFreeType::shutdownFreeType()
{
    if (s_freeTypeInitialised) {
        // Frees strokers while the library is still open. The destructor later sees the flag false
        // and frees neither stroker nor face, since closing the library frees the faces.
        for (FontFreeType* font : strokedFonts()) {
            FT_Stroker_Done(font->_stroker);
            font->_stroker = nullptr;
        }
        strokedFonts().clear();
        FT_Done_FreeType(s_library);
        s_library = nullptr;
        s_freeTypeInitialised = false;
    }
}

int FontFreeType::getFontDataReferenceCount(const std::string& fontPath)
{
    auto& cache = fontDataCache();
    const auto it = cache.find(fontPath);
    return it == cache.end() ? 0 : it->second.referenceCount;
}

FontFreeType* FontFreeType::create(const std::string& fontPath, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->_usedGlyphs = glyphs;
    // customGlyphs is copied, and only for CUSTOM.
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs)
        font->_customGlyphs = customGlyphs;
    // createFontObject counts the path in the byte cache before it can fail. Once the font is
    // freed, its destructor takes that count back.
    if (!font->createFontObject(fontPath, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled)
{
    if (outline > 0) {
        // The outline is given in points. The stroker radius is 26.6 fixed point. Example: outline
        // 2 at scale 2 is 4 pixels, set as 256.
        _outlineSize = static_cast<float>(outline) * contentScaleFactor();
        FT_Library library = getFTLibrary();
        if (library && FT_Stroker_New(library, &_stroker) == 0) {
            // Registered so that shutdownFreeType can free the stroker if the library closes
            // first.
            strokedFonts().insert(this);
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64.0f), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            _stroker = nullptr;
        }
    }
}

FontFreeType::~FontFreeType()
{
    // Unregistered first, so a later shutdown never reaches this font.
    strokedFonts().erase(this);
    if (s_freeTypeInitialised) {
        if (_stroker)
            FT_Stroker_Done(_stroker);
        if (_fontRef)
            FT_Done_Face(_fontRef);
    }
    if (_fontName.empty())
        return;
    auto& cache = fontDataCache();
    const auto it = cache.find(_fontName);
    if (it != cache.end() && --it->second.referenceCount <= 0)
        cache.erase(it);
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize)
{
    // Set before anything can fail, so the destructor finds and decrements the cache entry on
    // every exit path below.
    _fontName = fontName;
    auto& cache = fontDataCache();
    auto it = cache.find(fontName);
    if (it != cache.end()) {
        ++it->second.referenceCount;
    } else {
        it = cache.emplace(fontName, FontData{}).first;
        it->second.referenceCount = 1;
        // Read only on the first use of the path. A failed read still leaves an entry with empty
        // bytes, and each font of that path fails while the entry lasts.
        it->second.bytes = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    const Data& bytes = it->second.bytes;
    if (!bytes.getBytes() || bytes.getSize() <= 0)
        return false;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(getFTLibrary(), bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0)
        return false;

    // Without a Unicode charmap, uses the first charmap with a known encoding and remembers it in
    // _encoding.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Encoding found = FT_ENCODING_NONE;
        for (FT_Int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i]->encoding;
                break;
            }
        }
        if (found == FT_ENCODING_NONE || FT_Select_Charmap(face, found) != 0) {
            FT_Done_Face(face);
            return false;
        }
        _encoding = found;
    }

    // Size in 26.6 points at 72 dpi, so points equal pixels. Example: size 20 at scale 2 asks for
    // 40 pixels, passed as 2560.
    const auto size = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64.0f * contentScaleFactor());
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }

    _fontRef = face;
    // Converts from 26.6 to whole pixels by dropping the fraction.
    _lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // One atlas per font. Later calls return the same atlas without adding a reference.
    if (!_fontAtlas) {
        auto* atlas = new FontAtlas(*this);
        _fontAtlas = atlas;
        if (const char* glyphs = getCurrentGlyphCollection()) {
            std::u16string utf16;
            // Preset glyph sets are rendered up front. If the conversion fails, they are rendered
            // on demand instead.
            if (StringUtils::UTF8ToUTF16(glyphs, utf16))
                atlas->prepareLetterDefinitions(utf16);
        }
        // The atlas now holds the font.
        release();
        return atlas;
    }
    return _fontAtlas;
}

const char* FontFreeType::getCurrentGlyphCollection() const
{
    switch (_usedGlyphs) {
    case GlyphCollection::NEHE:
        // Static strings, so the returned pointer stays valid.
        return neheGlyphs().c_str();
    case GlyphCollection::ASCII:
        return asciiGlyphs().c_str();
    case GlyphCollection::CUSTOM:
        return _customGlyphs.c_str();
    case GlyphCollection::DYNAMIC:
        break;
    }
    return nullptr;
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                      int& outNumLetters) const
{
    if (!_fontRef)
        return nullptr;
    outNumLetters = static_cast<int>(text.size());
    if (text.empty())
        return nullptr;
    auto sizes = std::make_unique<int[]>(text.size());
    // Fonts without kerning data get an array of zeros.
    if (FT_HAS_KERNING(_fontRef)) {
        for (size_t i = 1; i < text.size(); ++i)
            sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const
{
    if (!_fontRef)
        return 0;
    constexpr size_t kMaxCachedPairs = 16384;
    // Both units go into one key, with the first in the high 16 bits.
    const uint32_t pair = static_cast<uint32_t>(firstChar) << 16 | secondChar;
    if (const auto found = _kerningByPair.find(pair); found != _kerningByPair.end())
        return found->second;

    int amount = 0;
    const FT_UInt first = FT_Get_Char_Index(_fontRef, firstChar);
    // If the first or second glyph is missing, the pair gets 0 without asking FreeType.
    const FT_UInt second = first ? FT_Get_Char_Index(_fontRef, secondChar) : 0;
    FT_Vector kerning;
    if (second && FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) == 0)
        amount = static_cast<int>(kerning.x >> 6);
    // At 16384 pairs the whole cache is dropped rather than trimmed.
    if (_kerningByPair.size() >= kMaxCachedPairs)
        _kerningByPair.clear();
    _kerningByPair.emplace(pair, amount);
    return amount;
}

int FontFreeType::getFontAscender() const
{
    // Ascender in whole pixels; 0 without a face.
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

unsigned char* FontFreeType::getGlyphBitmapWithOutline(FT_BBox& bbox)
{
    FT_GlyphSlot slot = _fontRef->glyph;
    // Only outline glyphs can be stroked. getGlyphBitmap treats a null result as an invalid glyph.
    if (!_stroker || slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0)
        return nullptr;
    unsigned char* result = nullptr;
    // Replaces the glyph with its outer border (inside = 0) and destroys the original.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        // A grid-fitted box in 26.6 units; >> 6 turns its sides into whole pixels.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        const long width = (bbox.xMax - bbox.xMin) >> 6;
        const long rows = (bbox.yMax - bbox.yMin) >> 6;
        if (width > 0 && rows > 0) {
            result = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(width) * rows, 1));
            if (result) {
                FT_Bitmap target;
                std::memset(&target, 0, sizeof(target));
                target.buffer = result;
                target.width = static_cast<unsigned>(width);
                target.rows = static_cast<unsigned>(rows);
                target.pitch = static_cast<int>(width);
                target.pixel_mode = FT_PIXEL_MODE_GRAY;
                target.num_grays = 256;
                FT_Raster_Params params;
                std::memset(&params, 0, sizeof(params));
                params.source = outline;
                params.target = &target;
                params.flags = FT_RASTER_FLAG_AA;
                // Shifts the border so the box's lower left corner sits at the bitmap origin
                // before rendering.
                FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
                if (FT_Outline_Render(getFTLibrary(), outline, &params) != 0) {
                    std::free(result);
                    result = nullptr;
                }
            }
        }
    }
    FT_Done_Glyph(glyph);
    return result;
}

unsigned char* FontFreeType::getGlyphBitmap(unsigned long code, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance)
{
    auto invalid = [&]() -> unsigned char* {
        outRect.size.width = 0.0f;
        outRect.size.height = 0.0f;
        xAdvance = 0;
        return nullptr;
    };
    if (!_fontRef)
        return invalid();

    // What FT_LOAD_RENDER does, with the glyph's size checked in between.
    FT_Int32 flags = FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, code, flags) != 0)
        return invalid();
    FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Metrics are 26.6, so >> 6 gives pixels. Example: a 2000-pixel-tall glyph exceeds 1024 and is
    // refused before any bitmap is rendered.
    if ((metrics.width >> 6) > kMaxGlyphSide || (metrics.height >> 6) > kMaxGlyphSide)
        return invalid();
    // Embedded bitmaps arrive already rendered.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return invalid();

    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // The bearing points up from the baseline, while the rect's origin measures downward, hence
    // the sign.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
    unsigned char* bitmap = coverageOf(slot->bitmap, _glyphScratch);
    // Zero sizes when there is no coverage, as for a space. The rect and advance still hold the
    // metrics.
    outWidth = bitmap ? static_cast<long>(slot->bitmap.width) : 0;
    outHeight = bitmap ? static_cast<long>(slot->bitmap.rows) : 0;

    // An empty glyph (a space) has nothing to outline; it keeps its advance.
    if (_outlineSize <= 0.0f || !bitmap)
        return bitmap;

    const size_t glyphBytes = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);
    // Copied because the next load overwrites the slot, and bitmap may point into it or into
    // _glyphScratch.
    std::vector<unsigned char> glyphCopy(bitmap, bitmap + glyphBytes);
    // Loaded again as an outline, ignoring embedded bitmaps, so the stroker has a shape to work
    // on.
    if (FT_Load_Char(_fontRef, code, FT_LOAD_NO_BITMAP) != 0)
        return invalid();
    FT_BBox bbox;
    unsigned char* outlineBitmap = getGlyphBitmapWithOutline(bbox);
    if (!outlineBitmap)
        return invalid();

    // The glyph box in y-up pixels. Example: bearing 10 and height 12 give glyphMinY -2 and
    // glyphMaxY 10.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + outWidth;
    const long glyphMinY = -outHeight - static_cast<long>(outRect.origin.y);
    const long glyphMaxY = -static_cast<long>(outRect.origin.y);
    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    // The blend box covers both boxes, so either one may stick out of the other.
    const long blendMinX = std::min(outlineMinX, glyphMinX);
    const long blendMaxY = std::max(outlineMaxY, glyphMaxY);
    const long blendWidth = std::max(outlineMaxX, glyphMaxX) - blendMinX;
    const long blendHeight = blendMaxY - std::min(outlineMinY, glyphMinY);

    outRect.origin.x = static_cast<float>(blendMinX);
    outRect.origin.y = _outlineSize - static_cast<float>(blendMaxY);

    // Two bytes per pixel: channel 0 holds the outline and channel 1 the glyph, as the two place
    // calls fill them.
    auto* blend = static_cast<unsigned char*>(
        std::calloc(static_cast<size_t>(blendWidth) * static_cast<size_t>(blendHeight) * 2, 1));
    if (!blend) {
        std::free(outlineBitmap);
        return invalid();
    }
    // Both boxes lie inside the blend box by construction; the clipping only
    // keeps a rounding surprise from writing outside it.
    auto place = [&](const unsigned char* source, long width, long height, long atX, long atY, size_t channel) {
        const long x0 = std::max(0L, -atX);
        const long x1 = std::min(width, blendWidth - atX);
        const long y0 = std::max(0L, -atY);
        const long y1 = std::min(height, blendHeight - atY);
        for (long y = y0; y < y1; ++y) {
            const unsigned char* in = source + static_cast<size_t>(y) * static_cast<size_t>(width);
            unsigned char* out = blend + (static_cast<size_t>(atY + y) * static_cast<size_t>(blendWidth)
                                          + static_cast<size_t>(atX)) * 2 + channel;
            for (long x = x0; x < x1; ++x)
                out[static_cast<size_t>(x) * 2] = in[x];
        }
    };
    // Rows are placed top down: a box whose top is blendMaxY starts at row 0 of the blend.
    place(outlineBitmap, outlineWidth, outlineHeight, outlineMinX - blendMinX, blendMaxY - outlineMaxY, 0);
    place(glyphCopy.data(), outWidth, outHeight, glyphMinX - blendMinX, blendMaxY - glyphMaxY, 1);

    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    std::free(outlineBitmap);
    return blend;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight)
{
    constexpr long kPageWidth = FontAtlas::CacheTextureWidth;
    if (_distanceFieldEnabled) {
        unsigned char* map = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        // The map is DistanceMapSpread wider on each side. The caller must leave that much room at
        // posX, posY.
        const long mapWidth = bitmapWidth + 2 * DistanceMapSpread;
        const long mapHeight = bitmapHeight + 2 * DistanceMapSpread;
        if (map) {
            for (long y = 0; y < mapHeight; ++y)
                std::memcpy(dest + (posY + y) * kPageWidth + posX, map + y * mapWidth, static_cast<size_t>(mapWidth));
            std::free(map);
        }
        // An outlined image is the caller's to free in every mode.
        if (_outlineSize > 0.0f)
            std::free(bitmap);
        return;
    }
    if (_outlineSize > 0.0f) {
        // Outlined images have two bytes per pixel, so both row length and page offsets double.
        const long rowBytes = bitmapWidth * 2;
        for (long y = 0; y < bitmapHeight; ++y)
            std::memcpy(dest + posX * 2 + (posY + y) * kPageWidth * 2, bitmap + y * rowBytes,
                        static_cast<size_t>(rowBytes));
        std::free(bitmap);
        return;
    }
    // A plain 8-bit copy. This bitmap belongs to FreeType or to the scratch buffer and is not
    // freed here.
    for (long y = 0; y < bitmapHeight; ++y)
        std::memcpy(dest + (posY + y) * kPageWidth + posX, bitmap + y * bitmapWidth, static_cast<size_t>(bitmapWidth));
}

unsigned char* FontFreeType::makeDistanceMap(const unsigned char* img, long width, long height)
{
    if (width < 0 || height < 0)
        return nullptr;
    // Padding by the spread on every side leaves room for distances outside the glyph.
    const long outWidth = width + 2 * DistanceMapSpread;
    const long outHeight = height + 2 * DistanceMapSpread;
    const size_t pixels = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);

    std::vector<short> xdist(pixels);
    std::vector<short> ydist(pixels);
    std::vector<double> gx(pixels, 0.0);
    std::vector<double> gy(pixels, 0.0);
    std::vector<double> data(pixels, 0.0);
    std::vector<double> outside(pixels, 0.0);
    std::vector<double> inside(pixels, 0.0);

    // Scales coverage from 0..255 to 0..1.
    for (long j = 0; j < height; ++j)
        for (long i = 0; i < width; ++i)
            data[static_cast<size_t>(j * outWidth + DistanceMapSpread + i)] = img[j * width + i] / 255.0;

    const int w = static_cast<int>(outWidth);
    const int h = static_cast<int>(outHeight);
    computegradient(data.data(), w, h, gx.data(), gy.data());
    // outside holds each pixel's distance to the edge, measured from outside the glyph; negatives
    // are then cut to 0.
    edtaa3(data.data(), gx.data(), gy.data(), w, h, xdist.data(), ydist.data(), outside.data());
    for (double& value : outside)
        value = std::max(value, 0.0);

    // With coverage inverted, the same transform measures distances inside the glyph.
    for (double& value : data)
        value = 1.0 - value;
    // The edge pixels are the same after the inversion, so every gradient
    // written before is written again.
    computegradient(data.data(), w, h, gx.data(), gy.data());
    edtaa3(data.data(), gx.data(), gy.data(), w, h, xdist.data(), ydist.data(), inside.data());
    for (double& value : inside)
        value = std::max(value, 0.0);

    auto* out = static_cast<unsigned char*>(std::malloc(pixels));
    if (!out)
        return nullptr;
    for (size_t i = 0; i < pixels; ++i) {
        // 128 marks the edge, and each pixel of distance moves the value by 16. Example: 3 pixels
        // outside gives 80. Beyond 8 pixels the value clamps to 0 outside and 255 inside.
        const double value = 128.0 - (outside[i] - inside[i]) * 16.0;
        out[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

} // namespace engine
