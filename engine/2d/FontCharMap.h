#pragma once

#include "engine/2d/Font.h"

#include <string>

namespace engine {

class Texture2D;

// A character map (an image of equal cells, one character per cell in the
// order of a run of codes) as the source of a font atlas.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename" (beside the list),
    // "itemWidth", "itemHeight" and "firstChar". Each create gives an
    // autoreleased font, or null when the image does not load or a cell
    // size is not positive.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    ~FontCharMap() override;

    FontAtlas* createFontAtlas() override;
    // Character maps have no kerning.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture = nullptr; // not retained
    int _mapStartChar = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
};

} // namespace engine
