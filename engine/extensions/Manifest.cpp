/*
 * Reads an asset manifest from a JSON file into fields, then compares, resumes, updates and saves
 * it. loadJson clears what a new read replaces and parses the file into the kept document.
 * readVersionPart fills the version fields from that document, and parse adds the package URL,
 * assets and search paths. Because the document is kept, setAssetDownloadState writes a state into
 * both the asset table and the document, and toText serialises the document rather than the
 * fields. The two loaded flags record how far the last read got.
 */
#include "engine/extensions/Manifest.h"

#include "engine/base/ControlCharacters.h"
#include "engine/base/Log.h"
#include "engine/extensions/AssetArchive.h"
#include "engine/platform/FileUtils.h"

namespace engine::extension {

namespace {

constexpr const char* kPackageUrl = "packageUrl";
constexpr const char* kRemoteManifestUrl = "remoteManifestUrl";
constexpr const char* kRemoteVersionUrl = "remoteVersionUrl";
constexpr const char* kVersion = "version";
constexpr const char* kGroupVersions = "groupVersions";
constexpr const char* kEngineVersion = "engineVersion";
constexpr const char* kAssets = "assets";
constexpr const char* kSearchPaths = "searchPaths";
constexpr const char* kMd5 = "md5";
constexpr const char* kPath = "path";
constexpr const char* kCompressed = "compressed";
constexpr const char* kDownloadState = "downloadState";
// Where a search path is checked from: whether it climbs out of its folder
// does not depend on the folder, and the manifest's own may have no name.
constexpr const char* kStandInManifestFolder = "/manifest/";

// The string member of that name, or the fallback when it is missing or of
// another type.
std::string stringMember(const rapidjson::Value& object, const char* name, const std::string& fallback = {})
{
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return fallback;
    // Built from the pointer and the length, so a string with a zero byte inside keeps its whole
    // text.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

} // namespace

Manifest::Manifest(const std::string& manifestUrl)
{
    if (!manifestUrl.empty())
        parse(manifestUrl);
}

Manifest::~Manifest() = default;

void Manifest::loadJson(const std::string& url)
{
    // A version read clears only the version fields, while a full read also clears assets and
    // search paths. The package URL and manifest root are never cleared here, so a file without
    // packageUrl keeps the earlier one.
    if (_versionLoaded || _loaded) {
        _groups.clear();
        _groupVersions.clear();
        _remoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _version.clear();
        _engineVersion.clear();
        _versionLoaded = false;
    }
    if (_loaded) {
        _assets.clear();
        _searchPaths.clear();
        _loaded = false;
    }
    // A file that is gone must not leave the previous document in place.
    _json.SetNull();
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(url))
        return;
    const std::string content = files->getStringFromFile(url);
    // An empty file leaves a null document, just like a missing one, and is not parsed.
    if (content.empty())
        return;
    _json.Parse(content.c_str(), content.size());
    // After a parse error, callers see only a document that is not an object.
    if (_json.HasParseError())
        _json.SetNull();
}

void Manifest::readVersionPart()
{
    _remoteManifestUrl = stringMember(_json, kRemoteManifestUrl);
    _remoteVersionUrl = stringMember(_json, kRemoteVersionUrl);
    _version = stringMember(_json, kVersion);
    const auto groups = _json.FindMember(kGroupVersions);
    if (groups != _json.MemberEnd() && groups->value.IsObject()) {
        for (const auto& member : groups->value.GetObject()) {
            const std::string name(member.name.GetString(), member.name.GetStringLength());
            _groups.push_back(name);
            // A group whose version is not a string counts as "0": {"a":"3","b":5} gives groups a
            // then b, with versions "3" and "0". _groups keeps the file's order, which
            // versionEquals relies on.
            _groupVersions[name] = member.value.IsString()
                                       ? std::string(member.value.GetString(), member.value.GetStringLength())
                                       : "0";
        }
    }
    _engineVersion = stringMember(_json, kEngineVersion);
    _versionLoaded = true;
}

void Manifest::parseVersion(const std::string& versionUrl)
{
    loadJson(versionUrl);
    // A file that parses but is not an object, such as an array, loads nothing and leaves
    // _versionLoaded false.
    if (_json.IsObject())
        readVersionPart();
}

void Manifest::parse(const std::string& manifestUrl)
{
    loadJson(manifestUrl);
    if (!_json.IsObject())
        return;
    // The root runs up to and including the last slash or backslash, so "dir/sub/project.manifest"
    // gives "dir/sub/". A bare name keeps the previous root.
    const size_t slash = manifestUrl.find_last_of("/\\");
    if (slash != std::string::npos)
        _manifestRoot = manifestUrl.substr(0, slash + 1);
    readVersionPart();

    const auto package = _json.FindMember(kPackageUrl);
    if (package != _json.MemberEnd() && package->value.IsString()) {
        _packageUrl = std::string(package->value.GetString(), package->value.GetStringLength());
        // The trailing '/' lets the package URL and an asset path join directly: "base" and
        // "a.png" give "base/a.png".
        if (!_packageUrl.empty() && _packageUrl.back() != '/')
            _packageUrl += '/';
    }

    const auto assets = _json.FindMember(kAssets);
    if (assets != _json.MemberEnd() && assets->value.IsObject()) {
        for (const auto& member : assets->value.GetObject()) {
            // Entries that are not objects are skipped, and an entry with no string path uses its
            // key as the path.
            if (!member.value.IsObject())
                continue;
            const std::string key(member.name.GetString(), member.name.GetStringLength());
            const rapidjson::Value& value = member.value;
            Asset asset;
            asset.md5 = stringMember(value, kMd5);
            asset.path = stringMember(value, kPath, key);
            const auto compressed = value.FindMember(kCompressed);
            // Only a JSON true counts; a string "true" or the number 1 leaves it false.
            asset.compressed = compressed != value.MemberEnd() && compressed->value.IsBool() && compressed->value.GetBool();
            const auto state = value.FindMember(kDownloadState);
            if (state != value.MemberEnd() && state->value.IsInt())
                asset.downloadState = state->value.GetInt();
            // When a key appears twice in the file, the later entry wins.
            _assets[key] = asset;
        }
    }

    const auto paths = _json.FindMember(kSearchPaths);
    if (paths != _json.MemberEnd() && paths->value.IsArray()) {
        for (const auto& path : paths->value.GetArray()) {
            // Folders the file calls would see cut at a zero byte are no
            // folders of this manifest.
            if (path.IsString()) {
                std::string folder(path.GetString(), path.GetStringLength());
                if (!hasControlCharacter(folder))
                    _searchPaths.push_back(std::move(folder));
            }
        }
    }
    _loaded = true;
}

bool Manifest::versionEquals(const Manifest* other) const
{
    // Groups are compared by position, so the same groups in another order count as different. The
    // at() calls find their names, since readVersionPart puts every name in _groups into the map
    // as well.
    if (_version != other->_version || _groups.size() != other->_groups.size())
        return false;
    for (size_t i = 0; i < _groups.size(); ++i) {
        const std::string& name = _groups[i];
        if (name != other->_groups[i] || _groupVersions.at(name) != other->_groupVersions.at(name))
            return false;
    }
    return true;
}

std::map<std::string, Manifest::AssetDiff> Manifest::genDiff(const Manifest* other) const
{
    std::map<std::string, AssetDiff> diff;
    const std::map<std::string, Asset>& theirs = other->getAssets();
    // A key in both manifests with equal md5 text adds nothing. For MODIFIED, the entry carries
    // the other manifest's asset, with its path and digest.
    for (const auto& [key, asset] : _assets) {
        const auto it = theirs.find(key);
        if (it == theirs.end())
            diff[key] = AssetDiff{asset, DiffType::DELETED};
        else if (it->second.md5 != asset.md5)
            diff[key] = AssetDiff{it->second, DiffType::MODIFIED};
    }
    // Keys only the other manifest has become ADDED.
    for (const auto& [key, asset] : theirs) {
        if (_assets.find(key) == _assets.end())
            diff[key] = AssetDiff{asset, DiffType::ADDED};
    }
    return diff;
}

void Manifest::genResumeAssetsList(DownloadUnits* units) const
{
    for (const auto& [key, asset] : _assets) {
        // Any state but SUCCESSED, DOWNLOADING included, gets a unit. The source is the package
        // URL plus the path and the destination is the manifest root plus the path, and a unit
        // already under the key is overwritten.
        if (asset.downloadState != SUCCESSED)
            (*units)[key] = DownloadUnit{_packageUrl + asset.path, _manifestRoot + asset.path, key};
    }
}

void Manifest::setAssetDownloadState(const std::string& key, int state)
{
    const auto asset = _assets.find(key);
    if (asset != _assets.end())
        asset->second.downloadState = state;
    if (!_json.IsObject())
        return;
    const auto assets = _json.FindMember(kAssets);
    if (assets == _json.MemberEnd() || !assets->value.IsObject())
        return;
    // Given the explicit length, a key with an embedded zero byte still matches exactly.
    const auto entry = assets->value.FindMember(rapidjson::StringRef(key.c_str(), key.size()));
    if (entry == assets->value.MemberEnd() || !entry->value.IsObject())
        return;
    rapidjson::Value& object = entry->value;
    const auto member = object.FindMember(kDownloadState);
    // The name goes in as a StringRef to the constant, without a copy; the constant lives as long
    // as the program.
    if (member != object.MemberEnd())
        member->value.SetInt(state);
    else
        object.AddMember(rapidjson::StringRef(kDownloadState), rapidjson::Value(state), _json.GetAllocator());
}

void Manifest::prependSearchPaths()
{
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Each folder is inserted at the front while the list is walked from last to first. So root
    // "r/" with folders ["a","b"] gives "r/a/", "r/b/", "r/", then the engine's old paths.
    paths.insert(paths.begin(), _manifestRoot);
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        if (!isSearchPathInside(*it)) {
            log("Manifest: refused a search path outside its folder: %s\n", it->c_str());
            continue;
        }
        std::string path = _manifestRoot + *it;
        // An empty entry, which isSearchPathInside accepts, yields the root itself.
        if (!path.empty() && path.back() != '/')
            path += '/';
        paths.insert(paths.begin(), path);
    }
    files->setSearchPaths(paths);
}

bool Manifest::isSearchPathInside(const std::string& searchPath)
{
    // An empty path skips the check and stands for the manifest root.
    return searchPath.empty() || isAssetPathInStorage(kStandInManifestFolder, searchPath);
}

std::string Manifest::toText() const
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // An empty result comes only from a writer failure; a null document still writes text.
    if (!_json.Accept(writer))
        return {};
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool Manifest::saveToFile(const std::string& path) const
{
    const std::string text = toText();
    // Short-circuits, so nothing is written when toText returns empty.
    return !text.empty() && FileUtils::getInstance()->writeStringToFile(text, path);
}

} // namespace engine::extension
