#pragma once

#include "tests/support/StandInDigest.h"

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
    std::string md5;        // empty: the digest of the content
    int downloadState = -1; // -1: no member
};

struct FixtureManifest {
    std::string packageUrl;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;
    std::string version;
    std::map<std::string, FixtureAsset> assets;
    std::vector<std::string> searchPaths;
};

// An asset's digest as its manifest gives it.
using FixtureDigest = std::string (*)(const std::string& content);

// Assets without an md5 of their own get the digest of their content.
std::string manifestJson(const FixtureManifest& manifest, FixtureDigest digest = standInDigest);
// The version file: the version part alone.
std::string versionJson(const FixtureManifest& manifest);

// A ZIP archive made with minizip's writer; entries in the order given.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The archive of one entry with its central directory listing that entry's
// data again and again (copies times, the name's last three characters
// replaced by the copy's number): an archive that unpacks to far more than
// it holds. Empty when the archive is not one plain entry.
std::string repeatZipEntry(const std::string& zip, size_t copies);

// The archive with one entry (by position) damaged: its deflated data made
// unreadable (the first block claims the reserved block type), or, with
// checksum, only the checksum both headers give it changed. Empty when the
// archive has no such entry.
std::string damageZipEntry(const std::string& zip, size_t index, bool checksum = false);

// The archive with one entry (by position) marked as a symbolic link made
// on Unix, its data the link's target. Empty when there is no such entry.
std::string markZipEntryAsLink(const std::string& zip, size_t index);

} // namespace engine::testing
