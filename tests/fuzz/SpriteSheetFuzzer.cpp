// Sprite sheets: a property list of frames on a 32 x 32 texture with
// nine-patch marks, so that frames named "*.9.png" are scanned; every frame
// and alias found becomes a sprite, then the sheet is removed again.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fuzz::committedFile("sheet.png"));
    if (!texture)
        return 0;
    const std::string plist = fuzz::writeScratchFile("sheet.plist", data, size);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist, texture);

    // Names as the sheet gives them, aliases too.
    const ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
    const auto frames = sheet.find("frames");
    if (frames != sheet.end()) {
        for (const auto& entry : frames->second.asValueMap()) {
            if (SpriteFrame* frame = cache->getSpriteFrameByName(entry.first))
                Sprite::createWithSpriteFrame(frame);
            const auto aliases = entry.second.asValueMap().find("aliases");
            if (aliases == entry.second.asValueMap().end())
                continue;
            for (const Value& alias : aliases->second.asValueVector())
                cache->getSpriteFrameByName(alias.asString());
        }
    }
    cache->removeSpriteFramesFromFile(plist);
    fuzz::endFrame();
    SpriteFrameCache::destroyInstance();
    return 0;
}
