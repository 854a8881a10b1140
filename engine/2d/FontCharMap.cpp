/*
 * Builds font atlases from a grid image in which each itemWidth x itemHeight cell holds one
 * character. Cells are numbered from startCharMap, left to right and then top to bottom. All three
 * create paths end in the texture variant, which turns away a null image or a cell size that is
 * not positive. The property-list variant reads the image name, the cell sizes and the first code,
 * and looks the image up in the list's own folder. createFontAtlas lays one letter definition over
 * each cell of page 0, and kerning is always absent.
 */
#include "engine/2d/FontCharMap.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

Texture2D* loadImage(const std::string& path)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Null when the director has no texture cache. A null image from either branch makes the
    // texture variant of create return null.
    return cache ? cache->addImage(path) : nullptr;
}

int intValue(const ValueMap& map, const char* key)
{
    const auto it = map.find(key);
    // A missing key reads as 0. For the cell sizes this becomes a rejection in create; for
    // firstChar it means the first cell is code 0.
    return it == map.end() ? 0 : it->second.asInt();
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    // Keeps the trailing slash so the texture name can be appended as it is. Example:
    // "dir/font.plist" gives "dir/", while "font.plist" gives an empty folder.
    const size_t slash = fullPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    const ValueMap dict = files->getValueMapFromFile(fullPath);
    const auto name = dict.find("textureFilename");
    const std::string textureFilename = name == dict.end() ? std::string() : name->second.asString();
    // The sizes are pixels; no content scale factor applies.
    const int width = intValue(dict, "itemWidth");
    const int height = intValue(dict, "itemHeight");
    const int startChar = intValue(dict, "firstChar");
    // Checked before any image is loaded, so a list without usable sizes costs no texture load.
    if (width <= 0 || height <= 0)
        return nullptr;
    return create(loadImage(folder + textureFilename), width, height, startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    if (itemWidth <= 0 || itemHeight <= 0)
        return nullptr;
    return create(loadImage(charMapFile), itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    // The atlas divides the image by the cell size.
    if (!texture || itemWidth <= 0 || itemHeight <= 0)
        return nullptr;
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture)
    , _mapStartChar(startCharMap)
    , _itemWidth(itemWidth)
    , _itemHeight(itemHeight)
{
}

FontCharMap::~FontCharMap() = default;

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string&, int&) const
{
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new FontAtlas(*this);
    const Size& size = _texture->getContentSizeInPixels();
    // Counts whole cells only. Example: a 100-pixel-wide image with 16-pixel cells has 6 columns,
    // and the 4 leftover pixels are ignored.
    const int itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    // Cell sizes are pixels, while U, V, width and height are in points, divided by the content
    // scale factor. xAdvance stays in pixels. Example: at scale 2 a 16 x 24 cell gives width 8 and
    // height 12.
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    FontLetterDefinition letter;
    letter.offsetX = 0.0f;
    letter.offsetY = 0.0f;
    letter.textureID = 0;
    letter.validDefinition = true;
    letter.width = static_cast<float>(_itemWidth) / scaleFactor;
    letter.height = static_cast<float>(_itemHeight) / scaleFactor;
    letter.xAdvance = _itemWidth;

    // The code advances for every cell, skipped ones included, so the cell at row r and column c
    // always holds startCharMap + r * itemsPerRow + c. Example: start 32 with 6 cells per row puts
    // code 40 at row 1, column 2.
    int code = _mapStartChar;
    for (int row = 0; row < itemsPerColumn; ++row) {
        for (int column = 0; column < itemsPerRow; ++column, ++code) {
            // Codes a UTF-16 unit cannot name have no letter.
            if (code < 0 || code > 0xFFFF)
                continue;
            letter.U = static_cast<float>(column * _itemWidth) / scaleFactor;
            letter.V = static_cast<float>(row * _itemHeight) / scaleFactor;
            // The same letter is reused for every cell; only U and V change.
            atlas->addLetterDefinition(static_cast<char16_t>(code), letter);
        }
    }
    // This font does not retain the texture; addTexture retains it for the atlas as page 0.
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace engine
