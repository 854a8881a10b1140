// TrueType fonts behind labels. The first byte picks the effect (plain,
// outlined or distance field) and the glyph collection, the second the
// size; the rest is the font file.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/Label.h"
#include "engine/2d/TTFConfig.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/TextureCache.h"

#include <string>

using namespace engine;

namespace {

// Large sizes only make each input slower (a distance field costs seven
// arrays a glyph), not the reading of the font different.
constexpr int kMaxFontSize = 48;
constexpr size_t kOptionBytes = 2;
// A distance field costs time in proportion to the glyph's area and the
// passes its shape needs: half a second for a letter of 400 x 500 pixels
// even in a release build, twenty times that here.
constexpr long kMaxFieldSide = 128;
const char* const kFieldText = "AV";
// Plain and outlined glyphs cost time in proportion to their area and the
// atlas pages they fill: a 442-byte font whose every glyph is 570 x 590
// pixels at size 13 fills a hundred pages and runs 40 s here. Eight pages'
// worth of glyphs still shows how the atlas grows.
constexpr long kMaxGlyphArea = 8L * FontAtlas::CacheTextureWidth * FontAtlas::CacheTextureWidth;

// Whether the glyphs a label of `text` makes (its font's collection and the
// text) are small enough to keep an input well within the time limit; a
// font of huge glyphs is skipped. Rendering stops as soon as the answer is
// known, so that the check itself stays short.
bool glyphsAreSmall(const TTFConfig& config, const char* text)
{
    FontFreeType* font = FontFreeType::create(config.fontFilePath, config.fontSize, config.glyphs,
                                              config.customGlyphs, config.distanceFieldEnabled, 0);
    if (!font)
        return true;
    std::string letters = text;
    if (const char* collection = font->getCurrentGlyphCollection())
        letters += collection;
    std::u16string utf16;
    StringUtils::UTF8ToUTF16(letters, utf16);
    bool small = true;
    long area = 0;
    for (size_t i = 0; small && i < utf16.size(); ++i) {
        long width = 0;
        long height = 0;
        Rect rect;
        int advance = 0;
        if (!font->getGlyphBitmap(utf16[i], width, height, rect, advance))
            continue;
        area += width * height;
        small = area <= kMaxGlyphArea
                && (!config.distanceFieldEnabled || (width <= kMaxFieldSide && height <= kMaxFieldSide));
    }
    font->release();
    return small;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kOptionBytes)
        return 0;
    fuzz::startEngine();
    const uint8_t options = data[0];
    TTFConfig config(fuzz::writeScratchFile("font.ttf", data + kOptionBytes, size - kOptionBytes),
                     1 + data[1] % kMaxFontSize, static_cast<GlyphCollection>(options & 3));
    config.customGlyphs = "Custom glyphs: \xC3\xA9\xE2\x82\xAC";
    if ((options >> 2) % 3 == 1)
        config.outlineSize = 1 + (options >> 4);
    else if ((options >> 2) % 3 == 2)
        config.distanceFieldEnabled = true;
    // Distance fields: two small letters only, so that each input stays short.
    if (config.distanceFieldEnabled)
        config.glyphs = GlyphCollection::DYNAMIC;
    const char* text = config.distanceFieldEnabled ? kFieldText : "Hi AV To \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\nfi\tW";
    if (!glyphsAreSmall(config, text))
        return 0;

    if (Label* label = Label::createWithSystemFont("", "sans", 12)) {
        if (label->setTTFConfig(config)) {
            label->setString(text);
            label->setDimensions(60.0f, 0.0f);
            label->getContentSize();
            label->getLetter(2);
        }
    }
    fuzz::endFrame();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
