#pragma once

#include "engine/2d/FontLetterDefinition.h"
#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Font;
class FontAtlasCache;
class FontFreeType;
class Texture2D;

// The glyph images of one font in 512 x 512 pages and, for every UTF-16 unit
// ever asked for, where its glyph lies and how it is placed. Bitmap fonts and
// character maps fill it once; TrueType fonts render glyphs on demand in
// prepareLetterDefinitions, row by row, opening a new page when one is full.
// Main thread only.
class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Custom events of purgeTexturesAtlas; the user data is the atlas.
    static constexpr const char* CMD_PURGE_FONTATLAS = "__cc_PURGE_FONTATLAS";
    static constexpr const char* CMD_RESET_FONTATLAS = "__cc_RESET_FONTATLAS";

    using TextureMap = std::unordered_map<int, Texture2D*>;
    using LetterDefinitionMap = std::unordered_map<char16_t, FontLetterDefinition>;

    // Retains the font. A TrueType font gets its first page at once.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    void addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition);
    // Copies the unit's definition; false (and out untouched) when it has none.
    bool getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition) const;

    // Renders the glyphs of the text that the atlas lacks (TrueType fonts
    // only) and uploads the page rows it touched. False when there was
    // nothing new to render.
    bool prepareLetterDefinitions(const std::u16string& utf16Text);

    // Retains the texture as page slot; a texture already there is released.
    void addTexture(Texture2D* texture, int slot);
    // Null when the page does not exist.
    Texture2D* getTexture(int slot) const;
    // Pages by number, from 0 without gaps.
    const TextureMap& getTextures() const { return _atlasTextures; }
    const LetterDefinitionMap& getLetterDefinitions() const { return _letterDefinitions; }
    LetterDefinitionMap& getLetterDefinitions() { return _letterDefinitions; }

    float getCommonLineHeight() const { return _commonLineHeight; }
    void setLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    Font* getFont() const { return _font; }

    // A TrueType atlas of more than one page tells its users to let go of it
    // and build a fresh one: "__cc_PURGE_FONTATLAS", then
    // "__cc_RESET_FONTATLAS". Others are left alone.
    void purgeTexturesAtlas();
    // Nearest filtering for every page, now and later.
    void setAliasTexParameters();
    bool isAntialiasEnabled() const { return _antialiasEnabled; }

    // Units to the font codes of a GB2312 face: a unit below 256 stays as it
    // is, others become their two-byte code page 936 value. Units that code
    // page lacks are left out.
    static std::vector<std::pair<char16_t, unsigned>> conversionU16TOGB2312(const std::u16string& utf16Text);

private:
    friend class FontAtlasCache;

    // The units without a definition, in text order (every unit while the
    // atlas is empty).
    std::u16string findNewCharacters(const std::u16string& utf16Text) const;
    void releaseTextures();
    // Uploads the page's rows from startY down to bottom (exclusive).
    void uploadRows(int startY, int bottom);
    // Uploads what is left of the page being filled and starts a new one.
    void startNewPage(int& startY);
    // A page texture made from the page data (in the atlas's filtering) as slot.
    void addPage(int slot);

    TextureMap _atlasTextures;
    LetterDefinitionMap _letterDefinitions;
    float _commonLineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 2;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
    // References held while a purge runs; they do not count as users.
    int _purgeHolds = 0;
};

} // namespace engine
