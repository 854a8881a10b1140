// Bitmap-font descriptions, text and binary: parsed, turned into a font
// atlas on a page image that exists ("page.png" beside the description) and
// laid out in a label.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/2d/BMFontConfiguration.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/renderer/TextureCache.h"

#include <filesystem>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool pageCopied = std::filesystem::copy_file(
        fuzz::committedFile("sheet.png"), fuzz::scratchFolder() + "page.png",
        std::filesystem::copy_options::overwrite_existing);
    (void)pageCopied;

    const std::string path = fuzz::writeScratchFile("font.fnt", data, size);
    if (BMFontConfiguration* configuration = BMFontConfiguration::create(path)) {
        configuration->retain();
        if (FontFNT* font = FontFNT::create(path)) {
            int count = 0;
            font->getHorizontalKerningForTextUTF16(u"AVA Tx", count);
        }
        configuration->release();
    }

    // A label starts as a system-font one, which makes nothing until drawn.
    if (Label* label = Label::createWithSystemFont("", "sans", 12)) {
        if (label->setBMFontFilePath(path)) {
            label->setString("AV Wa\nfi \xC3\xA9\xE2\x82\xAC");
            label->setDimensions(40.0f, 0.0f);
            label->getContentSize();
        }
    }
    fuzz::endFrame();
    FontFNT::purgeCachedData();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
