#pragma once

#include "engine/2d/Font.h"
#include "engine/math/Vec2.h"

#include <string>

namespace engine {

class BMFontConfiguration;

// The configuration of a bitmap-font description, parsed once per path as
// the caller wrote it and kept until FontFNT::purgeCachedData; null when the
// description cannot be read.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

// A bitmap font (AngelCode BMFont description and one page image) as the
// source of a font atlas and of kerning.
class FontFNT : public Font {
public:
    // Autoreleased; null when the description cannot be read or its page
    // image does not load. imageOffset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every cached configuration (fonts keep theirs).
    static void purgeCachedData();

    ~FontFNT() override;

    // Null when the description has no glyphs or line height, or the page
    // image does not load.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    // Pixels; 0 for a pair without kerning.
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

    BMFontConfiguration* getConfiguration() const { return _configuration; }
    // Points.
    const Vec2& getImageOffset() const { return _imageOffset; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* _configuration = nullptr; // retained
    Vec2 _imageOffset;
};

} // namespace engine
