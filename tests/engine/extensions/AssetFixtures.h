#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine::testing {

struct FixtureAsset {
    FixtureAsset(std::string content = {}, std::string path = {}, bool compressed = false)
        : content(std::move(content))
        , path(std::move(path))
        , compressed(compressed)
    {
    }

    std::string content;
    std::string path;       // empty: the key
    bool compressed = false;
    std::string md5;        // empty: standInDigest(content)
    int downloadState = -1; // -1: no member
};

struct FixtureManifest {
    std::string packageUrl;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;
    std::string version;
    std::map<std::string, FixtureAsset> assets;
};

std::string manifestJson(const FixtureManifest& manifest);
// The version file: the version part alone.
std::string versionJson(const FixtureManifest& manifest);

// A ZIP archive made with minizip's writer; entries in the order given.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace engine::testing
