// The game's sprite sheets: the input's parts (see FuzzParts.h) are the
// list "textures/atlas/SpriteSheet.xml" and the sheet "hud.plist" it names
// in the seeds, over the sample's "hud.png"; the sheets load as the client
// loads them, and pictures are made by the frames' names and others.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "game/render3d/SpriteSheetManager.h"

#include <chrono>
#include <thread>

using namespace engine;

namespace {

constexpr auto kDeadline = std::chrono::seconds(5);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool ready = (fuzz::searchScratchFirst({"textures/atlas"}, {KORVANT_RESOURCES}), true);
    (void)ready;
    fuzz::writeParts(data, size, {"textures/atlas/SpriteSheet.xml", "textures/atlas/hud.plist"});

    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    if (sheets->Load("textures/atlas/SpriteSheet.xml")) {
        size_t answered = 0;
        sheets->StartLoading([&](bool) { ++answered; });
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (answered < sheets->GetSheets().size() && std::chrono::steady_clock::now() < end) {
            scheduler->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (const char* name : {"hud/bar_back", "hud/missing", "textures/atlas/hud", "robot"})
            sheets->CreateSprite(name);
    }
    SpriteSheetManager::DestroyInstance();
    fuzz::endFrame();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
