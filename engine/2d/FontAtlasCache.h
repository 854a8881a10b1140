#pragma once

#include "engine/math/Vec2.h"

#include <string>
#include <unordered_map>

namespace engine {

class FontAtlas;
class Texture2D;
struct TTFConfig;

// Shares font atlases between their users: one atlas per font configuration,
// found by a text key. The cache holds no reference of its own: every user
// holds one and hands it back with releaseFontAtlas, which forgets the atlas
// with its last user. Main thread only.
class FontAtlasCache {
public:
    FontAtlasCache() = delete;

    // Each returns an atlas with one more reference for the caller, or null
    // when the font cannot be made.
    static FontAtlas* getFontAtlasTTF(const TTFConfig* config);
    // imageOffset in pixels; it is not part of the key.
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Hands a user's reference back. False for null or an atlas the cache
    // does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // Every TrueType atlas of more than one page is dropped by its users and
    // rebuilt from scratch (FontAtlas::purgeTexturesAtlas).
    static void purgeCachedData();

    // The cached atlas under a key (tests look at the keys).
    static FontAtlas* getCachedAtlas(const std::string& key);
    static size_t getCachedAtlasCount();

private:
    static std::unordered_map<std::string, FontAtlas*>& atlasMap();
    // The cached atlas with one more reference, or the one the factory makes,
    // cached under the key.
    template <class Factory>
    static FontAtlas* findOrCreate(const std::string& key, Factory&& factory);
};

} // namespace engine
