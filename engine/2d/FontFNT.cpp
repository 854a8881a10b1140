/*
 * Turns a parsed BMFont description into a font atlas and per-pair kerning. FNTConfigLoadFile
 * parses each path once into a process-wide map, which holds one reference per configuration until
 * purgeCachedData. Each FontFNT holds its own reference, so a purge does not free a configuration
 * still used by a font. create checks that the page image loads before making a font.
 * createFontAtlas fetches that image again through the texture cache, uses it as page 0 and adds
 * letter definitions scaled from pixels by the content scale factor.
 */
#include "engine/2d/FontFNT.h"

#include "engine/2d/BMFontConfiguration.h"
#include "engine/2d/FontAtlas.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <unordered_map>

namespace engine {

namespace {

using ConfigurationCache = std::unordered_map<std::string, BMFontConfiguration*>;

// Made on first use, gone with a purge.
ConfigurationCache* s_configurations = nullptr;

Texture2D* loadPage(const std::string& atlasName)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // An empty atlas name is turned away before the texture cache is asked.
    return cache && !atlasName.empty() ? cache->addImage(atlasName) : nullptr;
}

} // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    // Created lazily. purgeCachedData deletes it, so the first load after a purge starts a fresh
    // map.
    if (!s_configurations)
        s_configurations = new ConfigurationCache;
    const auto it = s_configurations->find(fntFile);
    if (it != s_configurations->end())
        return it->second;
    // A failed parse is not cached, so each later call with the same path parses again.
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    if (configuration) {
        // This is the map's reference, which purgeCachedData drops.
        configuration->retain();
        s_configurations->emplace(fntFile, configuration);
    }
    return configuration;
}

void FontFNT::purgeCachedData()
{
    if (!s_configurations)
        return;
    for (auto& [path, configuration] : *s_configurations)
        configuration->release();
    delete s_configurations;
    s_configurations = nullptr;
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFilePath);
    if (!configuration || !loadPage(configuration->getAtlasName()))
        return nullptr;
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    // The offset arrives in pixels and is stored in points. Example: at scale 2 an offset of (4,
    // 6) becomes (2, 3), which matches letter coordinates that createFontAtlas divides by the same
    // factor.
    auto* font = new FontFNT(configuration, Vec2(imageOffset.x / scaleFactor, imageOffset.y / scaleFactor));
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration)
    , _imageOffset(imageOffset)
{
    // The font's own reference. It lets purgeCachedData release the map's reference without
    // freeing a configuration that is still in use.
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                 int& outNumLetters) const
{
    // The letter count is set even for empty text, for which no array is returned.
    outNumLetters = static_cast<int>(text.size());
    if (text.empty())
        return nullptr;
    // Entry i kerns unit i against the unit before it, as the layout reads
    // it (entry 0 has no unit before it).
    auto sizes = std::make_unique<int[]>(text.size());
    // make_unique value-initialises the array, so entry 0 stays 0.
    for (size_t i = 1; i < text.size(); ++i)
        sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return sizes;
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const
{
    const auto& kernings = _configuration->getKerningDictionary();
    // A shortcut for descriptions without kerning pairs. Otherwise a single lookup by the pair's
    // combined key.
    if (kernings.empty())
        return 0;
    const auto it = kernings.find(BMFontConfiguration::kerningKey(firstChar, secondChar));
    return it == kernings.end() ? 0 : it->second;
}

FontAtlas* FontFNT::createFontAtlas()
{
    const auto& definitions = _configuration->getFontDefinitions();
    // A description without definitions, characters or line height gives no atlas at all rather
    // than an empty one.
    if (definitions.empty() || _configuration->getCharacterSet().empty() || _configuration->getCommonHeight() == 0)
        return nullptr;
    Texture2D* page = loadPage(_configuration->getAtlasName());
    if (!page)
        return nullptr;

    auto* atlas = new FontAtlas(*this);
    atlas->setLineHeight(static_cast<float>(_configuration->getCommonHeight()));
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    for (const auto& [id, glyph] : definitions) {
        // A label addresses letters by UTF-16 unit; a character beyond them
        // would take the place of another one.
        if (id > 0xFFFF)
            continue;
        FontLetterDefinition letter;
        // The pixel rect is scaled to points and then the point offset is added. Offsets and
        // advance are copied unscaled.
        letter.U = glyph.rect.origin.x / scaleFactor + _imageOffset.x;
        letter.V = glyph.rect.origin.y / scaleFactor + _imageOffset.y;
        letter.width = glyph.rect.size.width / scaleFactor;
        letter.height = glyph.rect.size.height / scaleFactor;
        letter.offsetX = static_cast<float>(glyph.xOffset);
        letter.offsetY = static_cast<float>(glyph.yOffset);
        letter.xAdvance = glyph.xAdvance;
        // Every letter lies on page 0, the description's one page image.
        letter.textureID = 0;
        letter.validDefinition = true;
        atlas->addLetterDefinition(static_cast<char16_t>(id), letter);
    }
    atlas->addTexture(page, 0);
    return atlas;
}

} // namespace engine
