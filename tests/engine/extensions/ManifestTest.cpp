/*
 * Tests how Manifest reads a JSON manifest file, fills defaults and skips values of the wrong
 * type, and clears or replaces its state on a later parse. They also cover how it compares
 * versions, diffs two manifests, lists unfinished downloads, saves itself and puts its search
 * paths in front of the FileUtils singleton's. Every fixture is written into a TempDir, loaded
 * through load() and held by a ManifestPtr. The search path tests first set the singleton's paths,
 * so their results depend on that order of calls.
 */
#include "engine/extensions/Manifest.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::extension;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

// Deleter that ends the test's hold on a Ref by calling release() instead of delete.
struct ReleaseRef {
    void operator()(Ref* ref) const { ref->release(); }
};

using ManifestPtr = std::unique_ptr<Manifest, ReleaseRef>;

// The path constructor parses at once: callers check isLoaded() straight after it, with no parse()
// call.
ManifestPtr load(const std::string& path)
{
    return ManifestPtr(new Manifest(path));
}

// The installed side of the difference fixture.
constexpr const char* kInstalled = R"({
  "version": "1.0",
  "assets": {
    "same": {"md5": "aa"},
    "moved": {"md5": "bb", "path": "old/moved"},
    "state": {"md5": "cc", "downloadState": 2},
    "changed": {"md5": "dd"},
    "dropped": {"md5": "ee"}
  }
})";

// The published side: one file added, one changed and one dropped; a path
// and a download state that differ count for nothing.
constexpr const char* kPublished = R"({
  "version": "1.1",
  "assets": {
    "same": {"md5": "aa"},
    "moved": {"md5": "bb", "path": "new/moved"},
    "state": {"md5": "cc", "downloadState": 0},
    "changed": {"md5": "DD2"},
    "added": {"md5": "ff", "compressed": true}
  }
})";

} // namespace

TEST(Manifest, ReadsMembersWithTheirDefaultsAndIgnoresOtherTypes)
{
    TempDir dir;
    const std::string path = dir.write("m/project.manifest", R"({
      "packageUrl": "http://host/pkg",
      "remoteManifestUrl": "http://host/pkg/project.manifest",
      "version": "7",
      "engineVersion": "3.8",
      "groupVersions": {"b": "2", "a": 5},
      "unknown": [1, 2],
      "assets": {
        "plain": {"md5": "11"},
        "withPath": {"md5": "22", "path": "sub/file.bin"},
        "zip": {"md5": "33", "compressed": true},
        "textTrue": {"md5": "44", "compressed": "true"},
        "state": {"md5": "55", "downloadState": 2},
        "badState": {"md5": "66", "downloadState": "2"},
        "badMd5": {"md5": 77},
        "notAnObject": "skip me"
      },
      "searchPaths": ["data", 3, "more/"]
    })");
    const auto manifest = load(path);
    ASSERT_TRUE(manifest->isLoaded());
    EXPECT_TRUE(manifest->isVersionLoaded());
    // A packageUrl without a trailing slash gets one added.
    EXPECT_EQ(manifest->getPackageUrl(), "http://host/pkg/");
    EXPECT_EQ(manifest->getManifestFileUrl(), "http://host/pkg/project.manifest");
    // No remoteVersionUrl member in the file, so the version file URL stays empty.
    EXPECT_EQ(manifest->getVersionFileUrl(), "");
    EXPECT_EQ(manifest->getVersion(), "7");
    EXPECT_EQ(manifest->getEngineVersion(), "3.8");
    // Groups keep the order of the file ("b" before "a") and are not sorted.
    EXPECT_EQ(manifest->getGroups(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(manifest->getGroupVersions().at("b"), "2");
    // The group version given as the number 5 is read as "0", not as "5".
    EXPECT_EQ(manifest->getGroupVersions().at("a"), "0");
    EXPECT_EQ(manifest->getManifestRoot(), dir.path() + "m/");
    // The number 3 is skipped; "data" and "more/" are kept exactly as written.
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{"data", "more/"}));

    struct Expected {
        const char* key;
        const char* md5;
        const char* path;
        bool compressed;
        int state;
    };
    // The path defaults to the key. Only the boolean true sets compressed, so the string "true"
    // does not. Only a number sets downloadState, so the string "2" gives 0. A non-string md5
    // keeps the asset with an empty md5.
    const std::vector<Expected> expected = {
        {"plain", "11", "plain", false, 0},       {"withPath", "22", "sub/file.bin", false, 0},
        {"zip", "33", "zip", true, 0},            {"textTrue", "44", "textTrue", false, 0},
        {"state", "55", "state", false, 2},       {"badState", "66", "badState", false, 0},
        {"badMd5", "", "badMd5", false, 0},
    };
    const auto& assets = manifest->getAssets();
    // Seven of the eight entries: "notAnObject" is dropped because it is not an object.
    EXPECT_EQ(assets.size(), expected.size());
    for (const Expected& e : expected) {
        const auto it = assets.find(e.key);
        ASSERT_NE(it, assets.end()) << e.key;
        EXPECT_EQ(it->second.md5, e.md5) << e.key;
        EXPECT_EQ(it->second.path, e.path) << e.key;
        EXPECT_EQ(it->second.compressed, e.compressed) << e.key;
        EXPECT_EQ(it->second.downloadState, e.state) << e.key;
    }
}

TEST(Manifest, MissingEmptyOrInvalidFilesLoadNothing)
{
    TempDir dir;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", dir.path() + "nothing.manifest"},
        {"empty", dir.write("empty.manifest", "")},
        {"invalid", dir.write("invalid.manifest", "{\"version\": ")},
        {"not an object", dir.write("array.manifest", "[1, 2]")},
    };
    const std::string good = dir.write("good.manifest", R"({"version": "1", "assets": {"a": {"md5": "1"}}})");
    for (const auto& [name, path] : cases) {
        // Each case starts from a loaded manifest with one asset and a version, so a failed parse
        // must also clear what was read before.
        const auto manifest = load(good);
        ASSERT_TRUE(manifest->isLoaded());
        manifest->parse(path);
        EXPECT_FALSE(manifest->isLoaded()) << name;
        EXPECT_FALSE(manifest->isVersionLoaded()) << name;
        EXPECT_TRUE(manifest->getAssets().empty()) << name;
        EXPECT_EQ(manifest->getVersion(), "") << name;
    }
}

// A second parse replaces version, groups, assets and search paths rather than merging them. Only
// packageUrl, which is absent from the second file, keeps its old value.
TEST(Manifest, SecondParseReplacesAllButAMissingPackageUrl)
{
    TempDir dir;
    const auto manifest = load(dir.write("first.manifest", R"({
      "packageUrl": "http://first/", "version": "1", "groupVersions": {"g": "1"},
      "assets": {"a": {"md5": "1"}}, "searchPaths": ["one"]
    })"));
    manifest->parse(dir.write("second.manifest", R"({"version": "2", "assets": {"b": {"md5": "2"}}})"));
    ASSERT_TRUE(manifest->isLoaded());
    EXPECT_EQ(manifest->getPackageUrl(), "http://first/");
    EXPECT_EQ(manifest->getVersion(), "2");
    EXPECT_TRUE(manifest->getGroups().empty());
    EXPECT_EQ(manifest->getAssets().size(), 1u);
    EXPECT_EQ(manifest->getAssets().count("b"), 1u);
    EXPECT_TRUE(manifest->getSearchPaths().empty());
}

TEST(Manifest, VersionPartAloneLeavesTheManifestUnloaded)
{
    TempDir dir;
    const auto manifest = ManifestPtr(new Manifest);
    // parseVersion reads version and remoteVersionUrl but ignores the assets, so isLoaded() stays
    // false.
    manifest->parseVersion(dir.write("version.manifest", R"({
      "version": "3", "remoteVersionUrl": "http://v", "assets": {"a": {"md5": "1"}}
    })"));
    EXPECT_TRUE(manifest->isVersionLoaded());
    EXPECT_FALSE(manifest->isLoaded());
    EXPECT_EQ(manifest->getVersion(), "3");
    EXPECT_EQ(manifest->getVersionFileUrl(), "http://v");
    EXPECT_TRUE(manifest->getAssets().empty());
}

TEST(Manifest, VersionsAreEqualOnlyWithTheSameGroupsInTheSameOrder)
{
    TempDir dir;
    // versionEquals compares the version and the group versions as an ordered list. Dropping a
    // group, reordering the groups or changing one value each make them unequal.
    const auto base = load(dir.write("base", R"({"version": "1", "groupVersions": {"a": "1", "b": "2"}})"));
    const std::vector<std::pair<const char*, bool>> cases = {
        {R"({"version": "1", "groupVersions": {"a": "1", "b": "2"}})", true},
        {R"({"version": "2", "groupVersions": {"a": "1", "b": "2"}})", false},
        {R"({"version": "1", "groupVersions": {"a": "1"}})", false},
        {R"({"version": "1", "groupVersions": {"b": "2", "a": "1"}})", false},
        {R"({"version": "1", "groupVersions": {"a": "1", "b": "3"}})", false},
    };
    for (const auto& [text, equal] : cases) {
        const auto other = load(dir.write("other", text));
        EXPECT_EQ(base->versionEquals(other.get()), equal) << text;
    }
}

TEST(Manifest, BuiltInSetupManifestEqualsOnlyAnEmptyVersionWithoutGroups)
{
    TempDir dir;
    // Setup manifest with an empty version, no groups and no assets.
    const auto setup = load(dir.write("setup", "{\n\t\"packageUrl\" : \"http://host/assets-setup/windows/\",\n"
                                               "\t\"remoteManifestUrl\" : \"http://host/assets-setup/windows/project.manifest\",\n"
                                               "\t\"version\" : \"\",\n\t\"engineVersion\" : \"3.8\",\n"
                                               "\t\"assets\" : {},\n\t\"searchPaths\" : []\n}\n"));
    ASSERT_TRUE(setup->isLoaded());
    EXPECT_TRUE(setup->getAssets().empty());
    EXPECT_EQ(setup->getVersionFileUrl(), "");
    // An empty version differs from "1" and equals only another empty version with no groups.
    EXPECT_FALSE(setup->versionEquals(load(dir.write("published", R"({"version": "1"})")).get()));
    EXPECT_TRUE(setup->versionEquals(load(dir.write("blank", R"({"version": ""})")).get()));
}

TEST(Manifest, DifferenceHasOneAddedOneModifiedAndOneDeletedEntry)
{
    TempDir dir;
    const auto installed = load(dir.write("installed", kInstalled));
    const auto published = load(dir.write("published", kPublished));
    // "same", "moved" and "state" have equal md5s, so their differing path and downloadState
    // produce no entry; only the three other keys do.
    const auto diff = installed->genDiff(published.get());
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("added").type, Manifest::DiffType::ADDED);
    // ADDED and MODIFIED carry the published asset, DELETED the installed one, as the md5s "DD2"
    // and "ee" show.
    EXPECT_TRUE(diff.at("added").asset.compressed);
    EXPECT_EQ(diff.at("changed").type, Manifest::DiffType::MODIFIED);
    EXPECT_EQ(diff.at("changed").asset.md5, "DD2");
    EXPECT_EQ(diff.at("dropped").type, Manifest::DiffType::DELETED);
    EXPECT_EQ(diff.at("dropped").asset.md5, "ee");
}

TEST(Manifest, ResumeListHoldsTheAssetsNotYetSuccessful)
{
    TempDir dir;
    // The manifest root is the "store/" folder holding this file, and URLs and storage paths are
    // built from it.
    const auto manifest = load(dir.write("store/project.manifest.temp", R"({
      "packageUrl": "http://host/pkg/",
      "assets": {"done": {"downloadState": 2}, "half": {"downloadState": 1}, "new": {"path": "sub/new.bin"}}
    })"));
    DownloadUnits units;
    manifest->genResumeAssetsList(&units);
    // "done" is left out because its state is 2. "half" (state 1) and "new" (no state, read as 0)
    // remain.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units.at("half").srcUrl, "http://host/pkg/half");
    EXPECT_EQ(units.at("half").storagePath, dir.path() + "store/half");
    // srcUrl is packageUrl plus the asset path, and the path defaults to the key ("half").
    // storagePath is the manifest root plus the same path.
    EXPECT_EQ(units.at("new").srcUrl, "http://host/pkg/sub/new.bin");
    EXPECT_EQ(units.at("new").storagePath, dir.path() + "store/sub/new.bin");
    // customId is the asset key, not its path.
    EXPECT_EQ(units.at("new").customId, "new");
}

TEST(Manifest, SaveKeepsUnknownMembersAndTheStatesLastSet)
{
    TempDir dir;
    const auto manifest = load(dir.write("in", R"({
      "version": "1", "extra": {"keep": [1, "two"]},
      "assets": {"a": {"md5": "1", "note": "x"}, "b": {"md5": "2", "downloadState": "bad"}, "c": {"md5": "3"}}
    })"));
    manifest->setAssetDownloadState("a", Manifest::SUCCESSED);
    manifest->setAssetDownloadState("b", Manifest::DOWNLOADING);
    // A key that is not among the assets is ignored, and no entry is added.
    manifest->setAssetDownloadState("missing", Manifest::SUCCESSED);
    EXPECT_EQ(manifest->getAssets().at("a").downloadState, Manifest::SUCCESSED);
    ASSERT_TRUE(manifest->saveToFile(dir.path() + "out"));
    // The output is compact JSON plus a newline, with unknown members and their order kept. A new
    // downloadState goes after an asset's other members, and the bad string of "b" is overwritten
    // with 1. "c", never set, gains no state.
    EXPECT_EQ(readFile(dir.path() + "out"),
              R"({"version":"1","extra":{"keep":[1,"two"]},"assets":{"a":{"md5":"1","note":"x","downloadState":2},)"
              R"("b":{"md5":"2","downloadState":1},"c":{"md5":"3"}}})"
              "\n");
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(manifest->saveToFile(dir.path() + "no/such/folder/out"));
}

TEST(Manifest, SearchPathsGoInFrontInFileOrderThenTheManifestFolder)
{
    TempDir dir;
    FileUtils* files = FileUtils::getInstance();
    // The old search path must end up after everything the manifest adds.
    files->setSearchPaths({dir.path() + "old/"});
    const auto manifest = load(dir.write("root/project.manifest", R"({"searchPaths": ["a", "b/"]})"));
    manifest->prependSearchPaths();
    const std::vector<std::string>& paths = files->getSearchPaths();
    ASSERT_GE(paths.size(), 4u);
    // Each entry is resolved against the manifest root and given one trailing slash, so "b/" gives
    // "b/" and not "b//".
    EXPECT_EQ(paths[0], dir.path() + "root/a/");
    // After the manifest's own entries in file order comes the manifest root itself, then the
    // paths already set.
    EXPECT_EQ(paths[1], dir.path() + "root/b/");
    EXPECT_EQ(paths[2], dir.path() + "root/");
    EXPECT_EQ(paths[3], dir.path() + "old/");
}

TEST(Manifest, SearchPathsThatLeaveTheManifestFolderAreLeftOut)
{
    TempDir dir;
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({dir.path() + "old/"});
    const auto manifest = load(dir.write("root/project.manifest", R"({"searchPaths":
        ["../../../../..", "/", "a/../../b", "..\\b", "c/..", "ok", "", "d/../e"]})"));
    manifest->prependSearchPaths();
    // The default resource root stays last.
    std::vector<std::string> paths = files->getSearchPaths();
    // Only the first six are compared, because more entries may follow after the old path.
    paths.resize(std::min<size_t>(paths.size(), 6));
    EXPECT_EQ(paths,
              (std::vector<std::string>{dir.path() + "root/c/../", dir.path() + "root/ok/", dir.path() + "root/",
                                        dir.path() + "root/d/../e/", dir.path() + "root/", dir.path() + "old/"}));
}
