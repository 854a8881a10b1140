// ZIP archives: one entry read whole by its exact name. The seeds hold
// entries under the names tried here.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/platform/FileUtils.h"

#include <cstdlib>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    const std::string archive = fuzz::writeScratchFile("in.zip", data, size);
    for (const char* entry : {"a.txt", "data/b.bin", "empty"}) {
        ssize_t length = 0;
        std::free(FileUtils::getInstance()->getFileDataFromZip(archive, entry, &length));
    }
    return 0;
}
