#pragma once

#include "engine/base/Ref.h"
#include "engine/extensions/JsonStack.h"

#include <map>
#include <string>
#include <vector>

namespace engine::extension {

// One file to fetch: where from, where to, and its key in the manifest.
struct DownloadUnit {
    std::string srcUrl;
    std::string storagePath;
    std::string customId;
};

// Keyed by customId.
using DownloadUnits = std::map<std::string, DownloadUnit>;

// An asset manifest: a JSON file with a version, the server locations of the
// package and of the newest manifest, every asset with its digest, and
// folders to put in front of the search paths. The parsed document is kept,
// so that download states written into it are saved with every member of
// the file, known or not.
class Manifest : public Ref {
public:
    enum DownloadState : int {
        UNSTARTED = 0,
        DOWNLOADING = 1,
        SUCCESSED = 2,
    };

    struct Asset {
        std::string md5;
        // Relative to the package URL and to the manifest's folder.
        std::string path;
        bool compressed = false;
        int downloadState = UNSTARTED;
    };

    enum class DiffType : int {
        ADDED = 0,
        DELETED = 1,
        MODIFIED = 2,
    };

    struct AssetDiff {
        Asset asset;
        DiffType type = DiffType::ADDED;
    };

    // Empty; parsed from the file when a name is given.
    explicit Manifest(const std::string& manifestUrl = {});
    ~Manifest() override;

    // Reads the whole manifest, or only its version part, from a file found
    // through the search paths. A missing, empty or invalid file leaves
    // both loaded flags false. The package URL is kept unless the file
    // names another.
    void parse(const std::string& manifestUrl);
    void parseVersion(const std::string& versionUrl);

    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }

    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getVersion() const { return _version; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::vector<std::string>& getGroups() const { return _groups; }
    const std::map<std::string, std::string>& getGroupVersions() const { return _groupVersions; }
    const std::map<std::string, Asset>& getAssets() const { return _assets; }
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    // The folder of the file last parsed, with its '/'; empty for a bare name.
    const std::string& getManifestRoot() const { return _manifestRoot; }

    // Same version and the same groups with the same versions, in order.
    bool versionEquals(const Manifest* other) const;
    // This manifest installed, the other one published: its new assets
    // (ADDED), the ones it lacks (DELETED) and the ones whose digest text
    // differs (MODIFIED). Download states and paths alone are no difference.
    std::map<std::string, AssetDiff> genDiff(const Manifest* other) const;
    // Adds a unit for every asset not yet marked SUCCESSED.
    void genResumeAssetsList(DownloadUnits* units) const;
    // In the asset table and in the kept document.
    void setAssetDownloadState(const std::string& key, int state);
    // The manifest's folders (in file order), then its own folder, in front
    // of the engine's search paths. A folder outside the manifest's own is
    // left out, so that no manifest puts "/" ahead of the game's resources.
    void prependSearchPaths();
    // A search path that stays inside the manifest's folder: relative, with
    // no way out through "..", no backslash or control character.
    static bool isSearchPathInside(const std::string& searchPath);
    // The kept document as compact JSON and a line break, as saved.
    std::string toText() const;
    // toText() in the file; false when it cannot be written.
    bool saveToFile(const std::string& path) const;

private:
    // Empties what a new parse replaces and loads the file into the document.
    void loadJson(const std::string& url);
    void readVersionPart();

    bool _versionLoaded = false;
    bool _loaded = false;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groups;
    std::map<std::string, std::string> _groupVersions;
    std::string _engineVersion;
    std::map<std::string, Asset> _assets;
    std::vector<std::string> _searchPaths;
    rapidjson::Document _json;
};

} // namespace engine::extension
