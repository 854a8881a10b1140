#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// One glyph of a bitmap font.
struct BMFontDef {
    uint32_t charID = 0;
    // In the page image, pixels.
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

// Pixels around each glyph, as the description gives them.
struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed AngelCode BMFont description (text or binary form): the glyphs,
// the line height, the padding, the kerning pairs and the page image. Never
// changes after parsing.
class BMFontConfiguration : public Ref {
public:
    using FontDefMap = std::map<uint32_t, BMFontDef>;
    using KerningMap = std::unordered_map<uint32_t, int>;

    // Autoreleased; null when the description is missing, empty or starts
    // with a 0 byte.
    static BMFontConfiguration* create(const std::string& fntFile);

    // The key of the kerning pair (first, second): only the low 16 bits of
    // the first character survive.
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xFFFF); }

    ~BMFontConfiguration() override;

    const FontDefMap& getFontDefinitions() const { return _fontDefDictionary; }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    // Full path of the page image; empty when the description names none.
    const std::string& getAtlasName() const { return _atlasName; }
    const KerningMap& getKerningDictionary() const { return _kerningDictionary; }
    const std::set<uint32_t>& getCharacterSet() const { return _characterSet; }

private:
    BMFontConfiguration() = default;

    bool parseConfigFile(const std::string& fntFile);
    void parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& fntFile);
    void parseInfoArguments(std::string_view line);
    void parseCommonArguments(std::string_view line);
    void parseImageFileName(std::string_view line, const std::string& fntFile);
    void parseCharacterDefinition(std::string_view line);
    void parseKerningEntry(std::string_view line);
    void addDefinition(const BMFontDef& definition);

    FontDefMap _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    KerningMap _kerningDictionary;
    std::set<uint32_t> _characterSet;
};

} // namespace engine
