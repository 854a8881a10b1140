#pragma once

#include "engine/base/Ref.h"

#include <memory>
#include <string>

namespace engine {

class FontAtlas;

// A source of glyphs for a FontAtlas: TrueType, bitmap font or character map.
class Font : public Ref {
public:
    // The font's atlas, or null when it cannot be built.
    virtual FontAtlas* createFontAtlas() = 0;
    // One entry per UTF-16 unit of the text: entry i is the kerning between
    // unit i - 1 and unit i, pixels (entry 0 is 0). Null when the font has
    // none to give; outNumLetters gets the unit count where the font
    // computes it.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                    int& outNumLetters) const = 0;
    // The line height in pixels; 0 for fonts without one of their own.
    virtual int getFontMaxHeight() const { return 0; }

protected:
    Font() = default;
};

} // namespace engine
