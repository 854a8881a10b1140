#include "tests/support/AssetFixtures.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <minizip/zip.h>

namespace engine::testing {

namespace {

std::string versionPart(const FixtureManifest& manifest)
{
    std::string json = "\"version\": \"" + manifest.version + "\"";
    if (!manifest.remoteManifestUrl.empty())
        json += ", \"remoteManifestUrl\": \"" + manifest.remoteManifestUrl + "\"";
    if (!manifest.remoteVersionUrl.empty())
        json += ", \"remoteVersionUrl\": \"" + manifest.remoteVersionUrl + "\"";
    return json;
}

} // namespace

std::string manifestJson(const FixtureManifest& manifest, FixtureDigest digest)
{
    std::string json = "{" + versionPart(manifest);
    if (!manifest.packageUrl.empty())
        json += ", \"packageUrl\": \"" + manifest.packageUrl + "\"";
    json += ", \"assets\": {";
    bool first = true;
    for (const auto& [key, asset] : manifest.assets) {
        json += first ? "" : ", ";
        first = false;
        json += "\"" + key + "\": {\"md5\": \"" + (asset.md5.empty() ? digest(asset.content) : asset.md5) + "\"";
        if (!asset.path.empty())
            json += ", \"path\": \"" + asset.path + "\"";
        if (asset.compressed)
            json += ", \"compressed\": true";
        if (asset.downloadState >= 0)
            json += ", \"downloadState\": " + std::to_string(asset.downloadState);
        json += "}";
    }
    return json + "}}";
}

std::string versionJson(const FixtureManifest& manifest)
{
    return "{" + versionPart(manifest) + "}";
}

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    TempDir dir;
    const std::string path = dir.path() + "archive.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        if (!content.empty())
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return readFile(path);
}

} // namespace engine::testing
