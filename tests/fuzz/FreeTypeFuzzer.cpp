// TrueType fonts behind labels. The first byte picks the effect (plain,
// outlined or distance field) and the glyph collection, the second the
// size; the rest is the font file.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/2d/FontFreeType.h"
#include "engine/2d/Label.h"
#include "engine/2d/TTFConfig.h"
#include "engine/base/Director.h"
#include "engine/renderer/TextureCache.h"

using namespace engine;

namespace {

// Large sizes only make each input slower (a distance field costs seven
// arrays a glyph), not the reading of the font different.
constexpr int kMaxFontSize = 48;
constexpr size_t kOptionBytes = 2;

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
    // A distance field costs a transform over every glyph up to a page in
    // size: only the label's own letters, so that each input stays short.
    if (config.distanceFieldEnabled)
        config.glyphs = GlyphCollection::DYNAMIC;

    if (Label* label = Label::createWithSystemFont("", "sans", 12)) {
        if (label->setTTFConfig(config)) {
            label->setString("Hi AV To \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\nfi\tW");
            label->setDimensions(60.0f, 0.0f);
            label->getContentSize();
            label->getLetter(2);
        }
    }
    fuzz::endFrame();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
