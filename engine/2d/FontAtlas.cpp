/*
 * Builds and stores a font's glyph textures. For FreeType fonts, prepareLetterDefinitions renders
 * each new character's bitmap into one CPU page buffer, packing glyphs left to right in rows. It
 * then uploads the changed rows into the current page texture. When a page fills, its rows are
 * flushed, the buffer is cleared and a texture is added at the next slot. Each character gets a
 * definition with its page, its rectangle in points and its advance.
 */
#include "engine/2d/FontAtlas.h"

#include "engine/2d/ContentScale.h"
#include "engine/2d/Font.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/math/Rect.h"
#include "engine/renderer/Texture2D.h"

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace engine {

namespace {

constexpr int kPageWidth = FontAtlas::CacheTextureWidth;
constexpr int kPageHeight = FontAtlas::CacheTextureHeight;

// The top-left w x h pixels of an image of the given row width, in a new
// malloc'ed buffer.
unsigned char* cropped(const unsigned char* image, long imageWidth, long width, long height, int bytesPerPixel)
{
    // Copies row by row because source rows are imageWidth long. With imageWidth 10, width 4 and 2
    // bytes per pixel, 8 bytes are taken from each 20-byte source row. Returns null when malloc
    // fails.
    const size_t pixelBytes = static_cast<size_t>(bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    const size_t imageRowBytes = static_cast<size_t>(imageWidth) * pixelBytes;
    auto* out = static_cast<unsigned char*>(std::malloc(rowBytes * static_cast<size_t>(height)));
    if (!out)
        return nullptr;
    for (long y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * rowBytes, image + static_cast<size_t>(y) * imageRowBytes, rowBytes);
    return out;
}

} // namespace

FontAtlas::FontAtlas(Font& font)
    : _font(&font)
{
    // Held for the atlas's lifetime and released in the destructor.
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(&font);
    // Only a FreeType font gets the paging state and the first page; for any other font the atlas
    // only stores definitions and textures.
    if (!_fontFreeType)
        return;

    _commonLineHeight = static_cast<float>(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _currentPage = 0;
    _currentPageOrigX = 0.0f;
    _currentPageOrigY = 0.0f;
    _letterEdgeExtend = 2;
    // A distance-field glyph carries a margin of DistanceMapSpread on each side, hence twice the
    // spread of padding.
    _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    _currentPageDataSize = kPageWidth * kPageHeight;
    const float outlineSize = _fontFreeType->getOutlineSize();
    // An outline needs a second channel. The buffer doubles to two bytes per pixel, uploaded as
    // AI88, and each line grows by the outline at top and bottom.
    if (outlineSize > 0.0f) {
        _currentPageDataSize = kPageWidth * kPageHeight * 2;
        _commonLineHeight += 2.0f * outlineSize;
    }
    _currentPageData.assign(static_cast<size_t>(_currentPageDataSize), 0);
    // Slot 0 starts as an all-zero page texture built from the fresh buffer.
    addPage(0);
}

FontAtlas::~FontAtlas()
{
    _font->release();
    releaseTextures();
}

void FontAtlas::releaseTextures()
{
    for (auto& [slot, texture] : _atlasTextures)
        texture->release();
    _atlasTextures.clear();
}

void FontAtlas::addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[utf16Char] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition) const
{
    const auto it = _letterDefinitions.find(utf16Char);
    if (it == _letterDefinitions.end())
        return false;
    letterDefinition = it->second;
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    if (!texture)
        return;
    // The new texture is retained before the old entry is released, so re-adding the texture
    // already in the slot does not free it.
    texture->retain();
    Texture2D*& entry = _atlasTextures[slot];
    if (entry)
        entry->release();
    entry = texture;
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    const auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

std::u16string FontAtlas::findNewCharacters(const std::u16string& utf16Text) const
{
    // With no definitions yet the text is returned whole, repeats included;
    // prepareLetterDefinitions drops the repeats.
    if (_letterDefinitions.empty())
        return utf16Text;
    std::u16string newChars;
    for (char16_t unit : utf16Text) {
        if (_letterDefinitions.find(unit) == _letterDefinitions.end())
            newChars += unit;
    }
    return newChars;
}

std::vector<std::pair<char16_t, unsigned>> FontAtlas::conversionU16TOGB2312(const std::u16string& utf16Text)
{
    std::vector<std::pair<char16_t, unsigned>> codes;
    iconv_t converter = iconv_open("CP936", "UTF-16LE");
    std::unordered_set<char16_t> seen;
    for (char16_t unit : utf16Text) {
        // Each unit is converted once, however often it appears.
        if (!seen.insert(unit).second)
            continue;
        // Units below 256 keep their own value as the code and never go through iconv.
        if (unit < 256) {
            codes.emplace_back(unit, unit);
            continue;
        }
        // When iconv_open failed, only those units get codes.
        if (converter == reinterpret_cast<iconv_t>(-1))
            continue;
        // One unit at a time, so that a unit the code page lacks cannot shift
        // the codes of the units after it.
        char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = sizeof(in);
        size_t outLeft = sizeof(out);
        // Resets the converter's shift state, so each unit converts on its own.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            continue;
        // Only a two-byte result is kept, packed with the first byte high. A unit that converts to
        // another length or fails gets no code and so no glyph.
        if (sizeof(out) - outLeft == 2) {
            codes.emplace_back(unit, (static_cast<unsigned>(static_cast<unsigned char>(out[0])) << 8)
                                         | static_cast<unsigned char>(out[1]));
        }
    }
    if (converter != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter);
    return codes;
}

void FontAtlas::uploadRows(int startY, int bottom)
{
    // The rows are clamped into the page and the range may end up empty. With startY 40 and bottom
    // 30, bottom becomes 40 and nothing is uploaded.
    startY = std::clamp(startY, 0, kPageHeight);
    bottom = std::clamp(bottom, startY, kPageHeight);
    Texture2D* page = getTexture(_currentPage);
    if (!page || bottom <= startY)
        return;
    // 1 byte per pixel normally and 2 when an outline doubled the buffer. The upload covers
    // full-width rows from startY to bottom.
    const size_t bytesPerPixel = static_cast<size_t>(_currentPageDataSize / (kPageWidth * kPageHeight));
    page->updateWithData(_currentPageData.data() + static_cast<size_t>(startY) * kPageWidth * bytesPerPixel, 0,
                         startY, kPageWidth, bottom - startY);
}

void FontAtlas::startNewPage(int& startY)
{
    // The shared CPU buffer is flushed before it is cleared for the next page. startY drops to 0,
    // so later uploads start at the new page's top.
    uploadRows(startY, kPageHeight);
    startY = 0;
    _currentPageOrigX = 0.0f;
    _currentPageOrigY = 0.0f;
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;
    addPage(_currentPage);
}

void FontAtlas::addPage(int slot)
{
    // Built from the buffer as it is now, which is zeroed for every page after the first, with
    // filtering that follows _antialiasEnabled. addTexture takes the atlas's reference, then the
    // creation reference is dropped.
    auto* texture = new Texture2D;
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    texture->initWithData(_currentPageData.data(), _currentPageDataSize,
                          _fontFreeType->getOutlineSize() > 0.0f ? PixelFormat::AI88 : PixelFormat::A8, kPageWidth,
                          kPageHeight, Size(static_cast<float>(kPageWidth), static_cast<float>(kPageHeight)));
    addTexture(texture, slot);
    texture->release();
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16Text)
{
    if (!_fontFreeType)
        return false;

    std::vector<std::pair<char16_t, unsigned>> codes;
    const std::u16string newChars = findNewCharacters(utf16Text);
    if (!newChars.empty()) {
        // Unicode fonts use the unit itself as the glyph code and PRC fonts use the converted
        // code. Any other encoding yields no codes, so nothing is rendered and the call returns
        // false.
        switch (_fontFreeType->getEncoding()) {
        case FT_ENCODING_UNICODE: {
            std::unordered_set<char16_t> seen;
            for (char16_t unit : newChars) {
                if (seen.insert(unit).second)
                    codes.emplace_back(unit, unit);
            }
            break;
        }
        case FT_ENCODING_PRC:
            codes = conversionU16TOGB2312(newChars);
            break;
        default:
            break;
        }
    }
    if (codes.empty())
        return false;

    // Half of each margin goes before the glyph: with _letterEdgeExtend 2, the bitmap starts 1
    // pixel in.
    const int adjustForDistanceMap = _letterPadding / 2;
    const int adjustForExtend = _letterEdgeExtend / 2;
    const float scaleFactor = contentScaleFactor();
    const bool outlined = _fontFreeType->getOutlineSize() > 0.0f;
    const int bytesPerPixel = outlined ? 2 : 1;
    // Uploads start at the row the pen is on, because the rows above it are already on the
    // texture.
    int startY = static_cast<int>(_currentPageOrigY);

    for (const auto& [unit, code] : codes) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(code, bitmapWidth, bitmapHeight, rect, xAdvance);

        FontLetterDefinition definition;
        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            definition.validDefinition = true;
            const float margins = static_cast<float>(_letterPadding + _letterEdgeExtend);
            float width = rect.size.width + margins;
            float height = rect.size.height + margins;
            const float shift = static_cast<float>(adjustForExtend + adjustForDistanceMap);
            definition.offsetX = shift + rect.origin.x;
            // The vertical offset is measured from the ascender and moved by the same shift as the
            // bitmap.
            definition.offsetY = static_cast<float>(_fontAscender) + rect.origin.y - shift;

            // The block renderCharAt writes, measured from the pen: one pixel
            // in, then the bitmap with the distance-field margins. It may be
            // larger than the measured rectangle; the packer places the block.
            const long blockWidth = adjustForExtend + bitmapWidth + _letterPadding;
            const long blockHeight = adjustForExtend + bitmapHeight + _letterPadding;
            const float footprint = std::max(width, static_cast<float>(blockWidth));
            // A 20-pixel bitmap with no padding and an edge extend of 2 needs 20 + 0 + 2 + 1 = 23
            // rows.
            const int rowHeight = static_cast<int>(bitmapHeight) + _letterPadding + _letterEdgeExtend + 1;
            _currLineHeight = std::max(_currLineHeight, rowHeight);

            // Wraps only when the row already holds a glyph, so a glyph wider than the page opens
            // a row instead of leaving one empty. The pen moves down by the tallest glyph seen in
            // the row, and a new page starts when not even a common line fits below it.
            if (_currentPageOrigX > 0.0f && _currentPageOrigX + footprint > static_cast<float>(kPageWidth)) {
                _currentPageOrigY += static_cast<float>(_currLineHeight);
                // The glyph that opens the row counts towards its height.
                _currLineHeight = rowHeight;
                _currentPageOrigX = 0.0f;
                if (_currentPageOrigY + _commonLineHeight >= static_cast<float>(kPageHeight))
                    startNewPage(startY);
            }
            // A block that still overhangs the bottom goes to a new page, unless the pen is at the
            // page's top, where the clipping below crops it.
            if (_currentPageOrigY > 0.0f
                && _currentPageOrigY + static_cast<float>(blockHeight) > static_cast<float>(kPageHeight)) {
                startNewPage(startY);
                _currLineHeight = rowHeight;
            }

            const int penX = static_cast<int>(_currentPageOrigX);
            const int penY = static_cast<int>(_currentPageOrigY);
            // A glyph larger than a whole page is clipped to it.
            const long roomX = kPageWidth - (penX + adjustForExtend) - _letterPadding;
            const long roomY = kPageHeight - (penY + adjustForExtend) - _letterPadding;
            const long drawWidth = std::min(bitmapWidth, roomX);
            const long drawHeight = std::min(bitmapHeight, roomY);
            if (drawWidth == bitmapWidth && drawHeight == bitmapHeight) {
                _fontFreeType->renderCharAt(_currentPageData.data(), penX + adjustForExtend, penY + adjustForExtend,
                                            bitmap, bitmapWidth, bitmapHeight);
            } else {
                unsigned char* clipped =
                    drawWidth > 0 && drawHeight > 0 ? cropped(bitmap, bitmapWidth, drawWidth, drawHeight, bytesPerPixel)
                                                    : nullptr;
                if (outlined)
                    std::free(bitmap);
                if (clipped) {
                    _fontFreeType->renderCharAt(_currentPageData.data(), penX + adjustForExtend,
                                                penY + adjustForExtend, clipped, drawWidth, drawHeight);
                    if (!outlined)
                        std::free(clipped);
                }
                // The reported size shrinks to what fits on the page from the pen.
                width = std::min(width, static_cast<float>(kPageWidth - penX));
                height = std::min(height, static_cast<float>(kPageHeight - penY));
            }

            // The page position and size are stored in points: with a content scale of 2, a pen x
            // of 100 pixels gives a U of 50.
            definition.U = _currentPageOrigX / scaleFactor;
            definition.V = _currentPageOrigY / scaleFactor;
            definition.width = width / scaleFactor;
            definition.height = height / scaleFactor;
            definition.textureID = _currentPage;
            // One pixel of gap separates neighbouring glyphs.
            _currentPageOrigX += footprint + 1.0f;
        } else {
            // An outlined image of nothing is still ours to free.
            if (bitmap && outlined)
                std::free(bitmap);
            // A glyph with no pixels, such as a space, is still valid when it advances the pen; it
            // takes no page area beyond a 1-pixel step.
            definition.validDefinition = xAdvance != 0;
            definition.textureID = 0;
            _currentPageOrigX += 1.0f;
        }
        definition.xAdvance = xAdvance;
        // Keyed by the UTF-16 unit, although rendering used the encoding's code.
        _letterDefinitions[unit] = definition;
    }

    // The upload reaches below the pen by the taller of the common line and the current row, so
    // the row still being filled is covered.
    const float lowest = std::max(_commonLineHeight, static_cast<float>(_currLineHeight));
    uploadRows(startY, static_cast<int>(_currentPageOrigY + lowest));
    return true;
}

void FontAtlas::purgeTexturesAtlas()
{
    // There is nothing to purge for a non-FreeType atlas or for a single page.
    if (!_fontFreeType || _atlasTextures.size() <= 1)
        return;
    Director* director = Director::getInstanceIfExists();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher)
        return;
    // The users hand their references back in the handlers; the last one
    // would otherwise free the atlas while it is still dispatching.
    retain();
    ++_purgeHolds;
    // Purge first, then reset, both with this atlas as the event's data.
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    --_purgeHolds;
    release();
}

void FontAtlas::setAliasTexParameters()
{
    // A one-way switch: once antialiasing is off, pages created later by addPage also use alias
    // parameters, and existing pages are switched only if they still antialias.
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    for (auto& [slot, texture] : _atlasTextures) {
        if (texture->isAntialiasEnabled())
            texture->setAliasTexParameters();
    }
}

} // namespace engine
