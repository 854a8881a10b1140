// An update's ZIP archive unpacked into a storage folder of the scratch
// folder, which is emptied again afterwards.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/extensions/AssetArchive.h"
#include "engine/platform/FileUtils.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    FileUtils* files = FileUtils::getInstance();
    const std::string storage = fuzz::scratchFolder() + "game/";
    files->createDirectory(storage);
    const std::string archive = fuzz::writeScratchFile("game/update.zip", data, size);
    extension::unpackAssetArchive(archive, storage);
    files->removeDirectory(storage);
    return 0;
}
