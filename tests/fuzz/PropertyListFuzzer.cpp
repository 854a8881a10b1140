// Property lists: read as a dictionary and as an array, and what was read
// written back and read again.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/platform/FileUtils.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    FileUtils* files = FileUtils::getInstance();
    const int length = static_cast<int>(size);
    const ValueMap map = files->getValueMapFromData(reinterpret_cast<const char*>(data), length);

    const std::string path = fuzz::writeScratchFile("in.plist", data, size);
    const ValueVector array = files->getValueVectorFromFile(path);

    if (!map.empty() && files->writeValueMapToFile(map, fuzz::scratchFolder() + "map.plist"))
        files->getValueMapFromFile(fuzz::scratchFolder() + "map.plist");
    if (!array.empty() && files->writeValueVectorToFile(array, fuzz::scratchFolder() + "array.plist"))
        files->getValueVectorFromFile(fuzz::scratchFolder() + "array.plist");
    return 0;
}
