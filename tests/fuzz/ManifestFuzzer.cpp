// Asset manifests, as the update reads them: parsed whole and as a version
// file, compared with an installed manifest both ways, the resume list and
// the search paths made, every asset marked downloaded and the document
// saved and read back. Every path the manifest names goes through the
// storage folder's check.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/extensions/AssetArchive.h"
#include "engine/extensions/Manifest.h"
#include "engine/platform/FileUtils.h"

#include <string>
#include <vector>

using namespace engine;
using engine::extension::Manifest;

namespace {

const char* const kInstalled = "{\"version\": \"1\", \"packageUrl\": \"https://127.0.0.1/pkg/\", "
                               "\"groupVersions\": {\"a\": \"1\"}, \"assets\": {\"kept\": {\"md5\": \"00\"}, "
                               "\"dir/file\": {\"md5\": \"11\", \"compressed\": true}}, \"searchPaths\": [\"dir\"]}";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static Manifest* installed = [] {
        const std::string path = fuzz::writeScratchFile("installed.manifest",
                                                        reinterpret_cast<const uint8_t*>(kInstalled),
                                                        std::char_traits<char>::length(kInstalled));
        return new Manifest(path);
    }();
    const std::string path = fuzz::writeScratchFile("project.manifest", data, size);

    auto* version = new Manifest();
    version->parseVersion(path);
    version->versionEquals(installed);
    version->release();

    auto* remote = new Manifest(path);
    remote->versionEquals(installed);
    installed->versionEquals(remote);
    remote->genDiff(installed);
    const auto diff = installed->genDiff(remote);
    for (const auto& [key, entry] : diff)
        extension::isAssetPathInStorage(fuzz::scratchFolder(), entry.asset.path);
    extension::DownloadUnits units;
    remote->genResumeAssetsList(&units);

    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    remote->prependSearchPaths();
    files->setSearchPaths(searchPaths);

    std::vector<std::string> keys;
    for (const auto& [key, asset] : remote->getAssets())
        keys.push_back(key);
    for (const std::string& key : keys)
        remote->setAssetDownloadState(key, Manifest::SUCCESSED);
    const std::string saved = fuzz::scratchFolder() + "saved.manifest";
    if (remote->saveToFile(saved))
        (new Manifest(saved))->release();
    remote->release();
    files->removeFile(saved);
    return 0;
}
