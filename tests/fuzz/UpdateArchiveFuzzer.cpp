// An update's ZIP archive staged in a storage folder of the scratch folder,
// unpacked among the staged files and committed over an installed file; the
// folder is emptied again afterwards.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/extensions/UpdateStaging.h"
#include "engine/platform/FileUtils.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

const std::string kInstalled = "installed";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    FileUtils* files = FileUtils::getInstance();
    const std::string storage = fuzz::scratchFolder() + "game/";
    files->createDirectory(storage);
    files->writeStringToFile(kInstalled, storage + "kept.txt");
    files->writeStringToFile(kInstalled, storage + "dropped.txt");
    extension::UpdateStaging staging(storage);
    const std::string archive = staging.stagedPath("sub/update.zip", true);
    files->createDirectory(archive.substr(0, archive.find_last_of('/') + 1));
    Data bytes;
    bytes.copy(data, static_cast<ssize_t>(size));
    files->writeDataToFile(bytes, archive);
    std::vector<std::string> entries;
    if (staging.unpackArchive("sub/update.zip", &entries))
        staging.commit("2", "{}\n", entries, {"dropped.txt"});
    staging.recover();
    staging.clear();
    files->removeDirectory(storage);
    return 0;
}
