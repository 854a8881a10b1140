/*
 * Keeps one shared atlas for each font configuration in a function-local map, keyed by a text
 * built from that configuration. Each getter builds its key and gives findOrCreate a factory,
 * which makes the font and its atlas only when the key is missing. When the key is found, the
 * caller gets one more reference to the existing atlas instead. releaseFontAtlas drops one user's
 * reference and erases the map entry when that reference is the last one besides those a purge
 * holds. purgeCachedData retains every atlas and counts each hold in _purgeHolds before asking the
 * atlases to purge, so handlers that release atlases during the purge neither destroy them nor
 * keep their entries alive.
 */
#include "engine/2d/FontAtlasCache.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontCharMap.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/TTFConfig.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Texture2D.h"

#include <vector>

namespace engine {

std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::atlasMap()
{
    // Function-local, so the map exists on first call no matter in which order static objects are
    // initialised.
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

template <class Factory>
FontAtlas* FontAtlasCache::findOrCreate(const std::string& key, Factory&& factory)
{
    auto& atlases = atlasMap();
    const auto it = atlases.find(key);
    if (it != atlases.end()) {
        // A hit counts as a new user. The caller gets its own reference and must hand it back
        // through releaseFontAtlas.
        it->second->retain();
        return it->second;
    }
    // On a miss the new atlas is stored with no extra retain, because the cache keeps no reference
    // of its own. A null atlas leaves no entry, so a later request with the same key tries to
    // build it again.
    FontAtlas* atlas = factory();
    if (atlas)
        atlases.emplace(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig* config)
{
    if (!config)
        return nullptr;
    // An outline and a distance field never go together.
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize < 1;
    // Example: "a.ttf" at size 24, with the distance field on and no outline, gives the key
    // a.ttfdf24_outline_0. With outline 2 the distance field is off, so the key is
    // a.ttf24_outline_2.
    std::string key = config->fontFilePath;
    if (useDistanceField)
        key += "df";
    key += std::to_string(config->fontSize);
    key += "_outline_";
    key += std::to_string(config->outlineSize);

    return findOrCreate(key, [&]() -> FontAtlas* {
        FontFreeType* font = FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                                  config->customGlyphs, useDistanceField, config->outlineSize);
        // FontFreeType::createFontAtlas hands the font's own reference to the atlas, so the font
        // lives exactly as long as the atlas cached here.
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    // imageOffset is not in the key. A second request for the same file with another offset gets
    // the atlas built with the first offset.
    return findOrCreate(fontFileName + "0", [&]() -> FontAtlas* {
        FontFNT* font = FontFNT::create(fontFileName, imageOffset);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    return findOrCreate(plistFile + "0", [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(plistFile);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture)
        return nullptr;
    // Keyed by the texture's name and the cell layout. Example: name 7, cells 16 x 24 and first
    // code 32 give name:7_16_24_32 followed by 0.
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap) + "0";
    return findOrCreate(key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    // The whole name goes into the key: two long names with a common start
    // must not share an atlas.
    const std::string key =
        StringUtils::format("name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth, itemHeight, startCharMap) + "0";
    return findOrCreate(key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
        return font ? font->createFontAtlas() : nullptr;
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas)
        return false;
    auto& atlases = atlasMap();
    // A linear search by value, because the map is keyed by text, not by atlas.
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas)
            continue;
        // A purge's own references do not keep the entry: the users' last
        // reference goes now, and the next request must build a new atlas.
        if (atlas->getReferenceCount() == 1u + static_cast<unsigned>(atlas->_purgeHolds))
            atlases.erase(it);
        // Comes after the count check and the erase, since this release may free the atlas.
        // Example: with two users and no purge, the first release leaves the entry. The second
        // sees a count of 1, equal to 1 + 0, and erases the entry. During a purge _purgeHolds is
        // 1, so the last user sees 2 == 1 + 1 and still erases it.
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData()
{
    // The handlers may release atlases of the copy meanwhile; each is held
    // until the purge is over.
    std::vector<FontAtlas*> atlases;
    // Copied first because handlers may call releaseFontAtlas, which erases entries and would
    // invalidate a loop running over the map itself.
    for (const auto& [key, atlas] : atlasMap())
        atlases.push_back(atlas);
    // All holds are taken before any purge runs. An atlas released by the handlers of an earlier
    // atlas is then still alive when its own turn comes.
    for (FontAtlas* atlas : atlases) {
        atlas->retain();
        ++atlas->_purgeHolds;
    }
    for (FontAtlas* atlas : atlases)
        atlas->purgeTexturesAtlas();
    // An atlas whose users all released it during the purge has already lost its map entry, and
    // this release frees it.
    for (FontAtlas* atlas : atlases) {
        --atlas->_purgeHolds;
        atlas->release();
    }
}

FontAtlas* FontAtlasCache::getCachedAtlas(const std::string& key)
{
    const auto& atlases = atlasMap();
    const auto it = atlases.find(key);
    // Returns the atlas without adding a reference, unlike the getters.
    return it == atlases.end() ? nullptr : it->second;
}

size_t FontAtlasCache::getCachedAtlasCount()
{
    return atlasMap().size();
}

} // namespace engine
