/*
 * Runs AssetsManagerEx end to end against the fixture's loopback HTTPS server. Each test installs
 * a version 1 manifest and files into a folder, publishes version 2 with changes or faults, and
 * makes a manager. It then calls update and pumps the scheduler until an ending event, and checks
 * the events, the server's request log and the files on disk. The cases cover a full update, the
 * optional version file, resuming, retries, digest checks, paths and archive entries that leave
 * the storage folder, archives that unpack too large, HTTPS only, manifest errors, and that a
 * failed update leaves version 1 untouched while a later sound one installs version 2 whole.
 */
#include "engine/extensions/AssetsManagerEx.h"

#include "engine/extensions/EventListenerAssetsManagerEx.h"
#include "engine/network/Downloader.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/extensions/AssetsManagerExFixture.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/StandInDigest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::extension;
using namespace engine::testing;
using Code = EventAssetsManagerEx::EventCode;
using State = AssetsManagerEx::State;

namespace {

// Bytes that do not compress.
std::string noise(size_t size)
{
    // A fixed seed makes the same bytes on every run.
    std::string bytes(size, '\0');
    uint32_t seed = 12345;
    for (char& byte : bytes) {
        // Each step is a linear congruential update, and bits 16 to 23 of the new state become the
        // byte.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// A folder on a small file system of its own. Mounting needs root: where it
// is refused, mounted() is false.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder)
        : _folder(folder)
    {
        std::filesystem::create_directories(folder);
        // A 16 MiB tmpfs is mounted over the folder; on refusal the reason is kept from errno for
        // the skip message.
        _mounted = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") == 0;
        if (!_mounted)
            _error = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (_mounted)
            umount2(_folder.c_str(), MNT_DETACH);
    }

    bool mounted() const { return _mounted; }
    const std::string& error() const { return _error; }
    // Remounting at 64 MiB keeps the files and lets the same folder take the sound update.
    bool grow() const { return mount("tmpfs", _folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=64m") == 0; }

private:
    std::string _folder;
    bool _mounted = false;
    std::string _error;
};

} // namespace

TEST_F(AssetsManagerExTest, FullRunInstallsTheNewVersionAndASecondRunFindsItCurrent)
{
    // Version 1 on disk has one file that stays, one that changes and one that version 2 drops.
    FixtureManifest v1 = published("1");
    v1.assets["keep.txt"] = {"kept"};
    v1.assets["change.txt"] = {"old text"};
    v1.assets["drop.txt"] = {"dropped"};
    install(v1, storage);

    FixtureManifest v2 = published("2");
    v2.assets["keep.txt"] = {"kept"};
    v2.assets["change.txt"] = {"new text"};
    // The key "add" is served and installed at its own path, dir/add.txt.
    v2.assets["add"] = {"added", "dir/add.txt"};
    // A compressed asset: its entries, a folder entry included, are unpacked into storage and the
    // archive itself is removed.
    v2.assets["bundle.zip"] = {makeZip({{"inner/", ""}, {"inner/a.txt", "A"}, {"b.txt", "B"}, {"deep/c.txt", "C"}}),
                               "", true};
    publish(v2);

    AssetsManagerEx* manager = makeManager(storage);
    ASSERT_TRUE(manager->getLocalManifest()->isLoaded());
    manager->update();
    ASSERT_TRUE(runToEnd());
    // The unpacking ends the run.
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS}));

    // One finish and no error of any kind.
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    EXPECT_EQ(count(Code::ERROR_UPDATING) + count(Code::ERROR_DECOMPRESS) + count(Code::UPDATE_FAILED), 0u);
    EXPECT_EQ(manager->getState(), State::UP_TO_DATE);
    EXPECT_EQ(readFile(storage + "change.txt"), "new text");
    EXPECT_EQ(readFile(storage + "dir/add.txt"), "added");
    EXPECT_EQ(readFile(storage + "keep.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(storage + "drop.txt"));
    EXPECT_EQ(readFile(storage + "inner/a.txt"), "A");
    EXPECT_EQ(readFile(storage + "b.txt"), "B");
    EXPECT_EQ(readFile(storage + "deep/c.txt"), "C");
    EXPECT_FALSE(std::filesystem::exists(storage + "bundle.zip"));
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
    EXPECT_FALSE(std::filesystem::exists(storage + "project.manifest.temp"));
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "2");
    // Three fetches: change.txt, dir/add.txt and bundle.zip. keep.txt is the same in both versions
    // and is not fetched, and drop.txt is deleted.
    EXPECT_EQ(fileRequests(), 3u);
    // The overall progress event carries neither an asset id nor a message; its last one reports
    // 100 percent by file.
    const auto byFile = std::find_if(events.rbegin(), events.rend(), [](const Seen& seen) {
        return seen.code == Code::UPDATE_PROGRESSION && seen.assetId.empty() && seen.message.empty();
    });
    ASSERT_NE(byFile, events.rend());
    EXPECT_FLOAT_EQ(byFile->percentByFile, 100.0f);

    events.clear();
    server.clearLog();
    // A new manager over the same folder now has version 2 as its local manifest.
    AssetsManagerEx* second = makeManager(storage);
    second->update();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(count(Code::ALREADY_UP_TO_DATE), 1u);
    EXPECT_EQ(fileRequests(), 0u);
    // The one GET is the remote manifest, which matches the installed one.
    EXPECT_EQ(server.countRequests("GET"), 1u);
    // The manifest fetched to compare is not left behind.
    EXPECT_FALSE(std::filesystem::exists(storage + "project.manifest.temp"));
}

TEST_F(AssetsManagerExTest, WithoutVersionFileOneUpdateGoesStraightToTheManifest)
{
    FixtureManifest v1 = published("1");
    install(v1, storage);
    // Holding requests keeps the manager waiting on its first one, so the path it asked for can be
    // read.
    server.setHold(true);
    AssetsManagerEx* manager = makeManager(storage);
    manager->update();
    // The state is already DOWNLOADING_MANIFEST when update returns, before any answer arrives.
    EXPECT_EQ(manager->getState(), State::DOWNLOADING_MANIFEST);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; },
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/pkg/project.manifest");
    // Releasing the hold lets the held request finish before teardown.
    server.setHold(false);
}

TEST_F(AssetsManagerExTest, VersionFileDecidesBeforeTheManifestAndIsOptional)
{
    struct Case {
        const char* name;
        const char* remoteVersion; // null: the version file is missing
        const char* manifestVersion;
        Code end;
        size_t manifestRequests;
    };
    // Same version: the version file matches, so the manifest is never fetched. Version file
    // missing: the manager falls back to the manifest, which matches. New version: the manifest is
    // fetched once and the update runs.
    const std::vector<Case> cases = {
        {"same version", "1", "1", Code::ALREADY_UP_TO_DATE, 0},
        {"version file missing", nullptr, "1", Code::ALREADY_UP_TO_DATE, 1},
        {"new version", "2", "2", Code::UPDATE_FINISHED, 1},
    };
    for (const Case& c : cases) {
        events.clear();
        server.clearLog();
        const std::string folder = dir.path() + c.name + "/";
        FixtureManifest installed = published("1");
        // Only this manifest names a version URL, so update checks that URL first.
        installed.remoteVersionUrl = server.url("/version");
        install(installed, folder);
        if (c.remoteVersion) {
            FixtureManifest version = published(c.remoteVersion);
            // The version file holds only the version part of the manifest.
            server.setFile("/version", versionJson(version));
        } else {
            server.removeFile("/version");
        }
        FixtureManifest remote = published(c.manifestVersion);
        remote.assets["f"] = {"content"};
        publish(remote);

        AssetsManagerEx* manager = makeManager(folder);
        manager->update();
        ASSERT_TRUE(runUntil({c.end})) << c.name;
        EXPECT_EQ(server.countRequests("GET", "/pkg/project.manifest"), c.manifestRequests) << c.name;
        // Found once by the version file and once by the manifest.
        EXPECT_EQ(count(Code::NEW_VERSION_FOUND), c.end == Code::UPDATE_FINISHED ? 2u : 0u) << c.name;
        // Every case sends one HEAD to the version URL, even when the file is missing.
        EXPECT_EQ(server.countRequests("HEAD", "/version"), 1u) << c.name;
    }
}

TEST_F(AssetsManagerExTest, SavedTemporaryManifestResumesWithTheFilesNotYetDone)
{
    install(published("1"), storage);
    FixtureManifest v2 = published("2");
    // Version 2 has ten files, and the earlier run had finished three of them.
    for (int i = 0; i < 10; ++i)
        v2.assets["f" + std::to_string(i)] = {"file " + std::to_string(i)};
    publish(v2);
    FixtureManifest temp = v2;
    // Where the earlier run staged them.
    for (int i = 0; i < 3; ++i) {
        temp.assets["f" + std::to_string(i)].downloadState = Manifest::SUCCESSED;
        writeAt(staged(storage, "f" + std::to_string(i)), "file " + std::to_string(i));
    }
    // The saved temporary manifest is what the manager finds and resumes from.
    writeAt(storage + "project.manifest.temp", manifestJson(temp));

    AssetsManagerEx* manager = makeManager(storage);
    manager->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ERROR_DECOMPRESS}));
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    const auto resumed = std::find_if(events.begin(), events.end(), [](const Seen& seen) {
        // 10 files less the 3 already done leaves 7.
        return seen.message == "Resuming from previous unfinished update, 7 files remains to be finished.";
    });
    EXPECT_NE(resumed, events.end());
    // Only f3 to f9 are fetched; f0 to f2 come from the staging folder.
    EXPECT_EQ(fileRequests(), 7u);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(server.countRequests("GET", "/pkg/f" + std::to_string(i)), 1u) << i;
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(readFile(storage + "f" + std::to_string(i)), "file " + std::to_string(i)) << i;
}

TEST_F(AssetsManagerExTest, FailedFilesEndTheBatchAndAreFetchedAgainOnRequest)
{
    install(published("1"), storage);
    FixtureManifest v2 = published("2");
    v2.assets["good.txt"] = {"good"};
    v2.assets["bad.txt"] = {"right bytes"};
    v2.assets["missing.txt"] = {"here later"};
    v2.assets["pack.zip"] = {makeZip({{"z.txt", "Z"}}), "", true};
    publish(v2);
    // bad.txt is served with bytes that do not match the digest of "right bytes", and missing.txt
    // answers 404.
    server.setFile("/pkg/bad.txt", "wrong bytes");
    server.removeFile("/pkg/missing.txt");

    AssetsManagerEx* manager = makeManager(storage);
    manager->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FAILED, Code::UPDATE_FINISHED}));
    EXPECT_EQ(count(Code::UPDATE_FAILED), 1u);
    EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
    // The ids are sorted, so the order in which the two failures arrive does not matter.
    std::vector<std::string> failed = assetIds(Code::ERROR_UPDATING);
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string>{"bad.txt", "missing.txt"}));
    // Nothing is installed before every file has arrived.
    for (const char* name : {"bad.txt", "missing.txt", "good.txt", "z.txt", "pack.zip"})
        EXPECT_FALSE(std::filesystem::exists(storage + name)) << name;
    // The states reach the disk, so that a later run resumes.
    const std::string saved = readFile(storage + "project.manifest.temp");
    EXPECT_NE(saved.find(R"("good.txt":{"md5":")" + standInDigest("good") + R"(","downloadState":2})"), std::string::npos)
        << saved;

    server.setFile("/pkg/bad.txt", "right bytes");
    server.setFile("/pkg/missing.txt", "here later");
    server.clearLog();
    events.clear();
    // The retry fetches only the files that failed.
    manager->downloadFailedAssets();
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ERROR_DECOMPRESS}));
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    // The archive that arrived was unpacked and is not fetched again.
    EXPECT_EQ(fileRequests(), 2u);
    EXPECT_EQ(readFile(storage + "bad.txt"), "right bytes");
    EXPECT_EQ(readFile(storage + "missing.txt"), "here later");
    EXPECT_EQ(readFile(storage + "good.txt"), "good");
    EXPECT_EQ(readFile(storage + "z.txt"), "Z");
    EXPECT_FALSE(std::filesystem::exists(storage + "pack.zip"));
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
}

TEST_F(AssetsManagerExTest, DigestMatchesInAnyCaseAndAMissingOneNever)
{
    install(published("1"), storage);
    FixtureManifest v2 = published("2");
    v2.assets["upper"] = {"upper case"};
    std::string upper = standInDigest("upper case");
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
    // An upper-case hex digest of the right content.
    v2.assets["upper"].md5 = upper;
    v2.assets["none"] = {"no digest"};
    publish(v2);
    std::string json = manifestJson(v2);
    const std::string noneDigest = standInDigest("no digest");
    // Only the served manifest loses the digest of "none", which leaves an empty md5; the
    // published files stay as they were.
    json.replace(json.find(noneDigest), noneDigest.size(), "");
    server.setFile("/pkg/project.manifest", json);

    makeManager(storage)->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FAILED, Code::UPDATE_FINISHED}));
    // Only "none" fails, so an empty digest never counts as a match.
    EXPECT_EQ(assetIds(Code::ERROR_UPDATING), std::vector<std::string>{"none"});
    EXPECT_EQ(assetIds(Code::ASSET_UPDATED), std::vector<std::string>{"upper"});
    EXPECT_FALSE(std::filesystem::exists(storage + "none"));
}

// Checked whole, the paths with a zero byte stay in the storage folder;
// cut at it, as unlink, mkdir and fopen cut them, they leave it.
TEST_F(AssetsManagerExTest, ManifestPathsOutsideTheStorageFolderTouchNothing)
{
    // A file beside the storage folder, which an escaping path would reach.
    writeAt(dir.path() + "victim", "beside the storage folder");
    FixtureManifest v1 = published("1");
    v1.assets["victim"] = {"beside the storage folder", "../victim"};
    // The backslash-u escape becomes a zero byte once the manifest JSON is parsed.
    v1.assets["cut"] = {"beside the storage folder", "../victim\\u0000/../game/victim"};
    install(v1, storage);
    FixtureManifest v2 = published("2");
    v2.assets["x"] = {"escaped", "../../x"};
    v2.assets["abs"] = {"absolute", "/tmp/korvant-absolute-asset"};
    v2.assets["added"] = {"added", "../added\\u0000/../game/added"};
    v2.assets["tab"] = {"tab", "a\\tb"};
    v2.assets["ok"] = {"fine"};
    publish(v2);
    server.setFile("/pkg/ok", "fine");

    LogCapture log;
    makeManager(storage)->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ERROR_DECOMPRESS}));
    std::vector<std::string> refused = assetIds(Code::ERROR_UPDATING);
    std::sort(refused.begin(), refused.end());
    // victim and cut are only in version 1, so the update would delete them. Their paths are
    // refused along with those of the four version 2 assets.
    EXPECT_EQ(refused, (std::vector<std::string>{"abs", "added", "cut", "tab", "victim", "x"}));
    // One log line each, naming the asset, its path and why; a control
    // character shows as '?'.
    for (const char* line : {"asset abs: Refused a path outside the storage folder: /tmp/korvant-absolute-asset",
                             "asset added: Refused a path outside the storage folder: ../added?/../game/added",
                             "asset tab: Refused a path outside the storage folder: a?b",
                             "asset x: Refused a path outside the storage folder: ../../x"}) {
        const std::string expected = std::string("AssetsManagerEx: ") + line;
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [&](const std::string& logged) {
                                    // Trailing newlines are cut from each captured line before
                                    // comparing.
                                    return logged.substr(0, logged.find_last_not_of('\n') + 1) == expected;
                                }),
                  1)
            << line;
    }
    // The file outside the folder still has its version 1 content.
    EXPECT_EQ(readFile(dir.path() + "victim"), "beside the storage folder");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "added"));
    EXPECT_FALSE(std::filesystem::exists(storage + "a\tb"));
    // The shared temporary folder may hold an "x" of someone else's.
    EXPECT_NE(readFile((std::filesystem::path(dir.path()).parent_path().parent_path() / "x").string()), "escaped");
    EXPECT_FALSE(std::filesystem::exists("/tmp/korvant-absolute-asset"));
    // Nor does the file that arrived stay: the update cannot succeed.
    EXPECT_EQ(fileRequests(), 1u);
    // Nothing but the old manifest is left; ok is not installed because the update fails.
    EXPECT_EQ(filesBelow(storage), (std::set<std::string>{"project.manifest"}));
}

TEST_F(AssetsManagerExTest, ArchiveEntriesOutsideTheStorageFolderOrLinksFailTheArchiveWithALogLine)
{
    // '#' becomes a zero byte in the archive: the name checked would be
    // inside, the name the file calls see is "../evil".
    const struct {
        const char* name;
        std::string entry;
        bool link;
    } entries[] = {
        {"parent", "../evil", false},
        {"absolute", "/abs", false},
        {"backslash", "..\\evil", false},
        {"zero byte", "../evil#/../game/evil", false},
        {"control character", "line\nbreak", false},
        // A link whose target names the file it would reach.
        {"link", "evil", true},
    };
    for (const auto& [name, entry, link] : entries) {
        LogCapture logged;
        events.clear();
        const std::string base = dir.path() + name + "/";
        const std::string folder = base + "game/";
        install(published("1"), folder);
        FixtureManifest v2 = published("2");
        const bool zeroByte = entry.find('#') != std::string::npos;
        // The zero-byte entry is empty, the link's data is its target path, and every other entry
        // holds a payload.
        std::string zip = makeZip({{entry, zeroByte ? "" : link ? "../../evil" : "payload"}});
        // Every '#' in the archive bytes becomes a zero byte, the one in the entry name included.
        std::replace(zip.begin(), zip.end(), '#', '\0');
        if (link)
            zip = markZipEntryAsLink(zip, 0);
        v2.assets["pack.zip"] = {zip, "", true};
        publish(v2);

        makeManager(folder)->update();
        ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS})) << name;
        // Each bad entry fails the archive with exactly one ERROR_DECOMPRESS and no finish.
        EXPECT_EQ(assetIds(Code::ERROR_DECOMPRESS).size(), 1u) << name;
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u) << name;
        // Nothing lands outside the game folder, or under any of the refused names inside it.
        EXPECT_FALSE(std::filesystem::exists(base + "evil")) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "abs")) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "..\\evil")) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "line\nbreak")) << name;
        EXPECT_FALSE(std::filesystem::exists(folder + "evil")) << name;
        // The log reports the refusal.
        EXPECT_NE(std::find_if(logged.lines().begin(), logged.lines().end(),
                               [](const std::string& line) { return line.find("refused") != std::string::npos; }),
                  logged.lines().end())
            << name;
    }
}

TEST_F(AssetsManagerExTest, AnArchiveThatUnpacksToMoreThanItsSizeCanHoldFailsIt)
{
    // One MiB of zeros listed 200 times: a few kilobytes that would unpack
    // to 200 MiB.
    const std::string zip = repeatZipEntry(makeZip({{"zeros.bin", std::string(1 << 20, '\0')}}), 200);
    ASSERT_FALSE(zip.empty());
    // The archive itself is small, so only its unpacked size can trip the limit.
    ASSERT_LT(zip.size(), 64u * 1024);
    install(published("1"), storage);
    FixtureManifest v2 = published("2");
    v2.assets["bomb.zip"] = {zip, "", true};
    publish(v2);

    makeManager(storage)->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS}));
    EXPECT_EQ(assetIds(Code::ERROR_DECOMPRESS).size(), 1u);
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u);
    uintmax_t unpacked = 0;
    // Every regular file under storage is summed, including whatever copies of the entry were
    // written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(storage)) {
        if (entry.is_regular_file())
            unpacked += entry.file_size();
    }
    // What was written stays within a bound tied to the archive's own size plus 64 KiB, far below
    // the 200 MiB the entries list.
    EXPECT_LE(unpacked, zip.size() * 1032 + 64 * 1024);
}

TEST_F(AssetsManagerExTest, OnlyVerifiedHttpsReachesTheUpdateAndARefusalIsAnUpdateError)
{
    // Each case changes one URL or the trust setting, and names the error event and asset id it
    // expects.
    struct Case {
        const char* name;
        std::function<void(FixtureManifest& installed, FixtureManifest& remote)> change;
        bool trusted;
        Code code;
        const char* assetId;
    };
    const std::vector<Case> cases = {
        {"http manifest",
         [&](FixtureManifest& installed, FixtureManifest&) {
             // plainUrl is the same server over plain HTTP.
             installed.remoteManifestUrl = server.plainUrl("/pkg/project.manifest");
         },
         true, Code::ERROR_DOWNLOAD_MANIFEST, "@manifest"},
        {"redirected to http",
         [&](FixtureManifest& installed, FixtureManifest&) {
             HttpTestServer::Behaviour moved;
             // /moved.manifest answers with a redirect to the manifest path.
             moved.redirectTo = "/pkg/project.manifest";
             server.setBehaviour("/moved.manifest", moved);
             installed.remoteManifestUrl = server.url("/moved.manifest");
         },
         true, Code::ERROR_DOWNLOAD_MANIFEST, "@manifest"},
        {"http package",
         [&](FixtureManifest&, FixtureManifest& remote) { remote.packageUrl = server.plainUrl("/pkg/"); }, true,
         Code::ERROR_UPDATING, "Korvant.exe"},
        {"certificate not trusted", [](FixtureManifest&, FixtureManifest&) {}, false,
         Code::ERROR_DOWNLOAD_MANIFEST, "@manifest"},
    };
    for (const Case& c : cases) {
        events.clear();
        server.clearLog();
        // An empty setting drops the trust in the test server's certificate.
        network::Downloader::setSSLVerification(c.trusted ? HttpsTestServer::certificateFile() : "");
        // The count before this case, so that only a new failed handshake counts.
        const int failedHandshakes = server.failedHandshakes();
        const std::string folder = dir.path() + c.name + "/";
        FixtureManifest installed = published("1");
        FixtureManifest remote = published("2");
        remote.assets["Korvant.exe"] = {"the new executable"};
        c.change(installed, remote);
        install(installed, folder);
        publish(remote);

        makeManager(folder)->update();
        ASSERT_TRUE(runUntil({c.code, Code::UPDATE_FINISHED})) << c.name;
        ASSERT_EQ(assetIds(c.code), std::vector<std::string>{c.assetId}) << c.name;
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u) << c.name;
        // The executable never reaches the folder and is never even requested.
        EXPECT_FALSE(std::filesystem::exists(folder + "Korvant.exe")) << c.name;
        EXPECT_EQ(server.countRequests("GET", "/pkg/Korvant.exe"), 0u) << c.name;
        // With trust in place, the manifest is fetched over HTTPS only in the http-package case,
        // where the refusal comes at the first asset.
        if (c.trusted)
            EXPECT_EQ(server.countRequests("GET", "/pkg/project.manifest"), c.code == Code::ERROR_UPDATING ? 1u : 0u)
                << c.name;
        else // counted when the server's side of the handshake ends, maybe after the client's report
            EXPECT_TRUE(waitPolling([&] { return server.failedHandshakes() > failedHandshakes; },
                                    std::chrono::seconds(10)))
                << c.name;
    }
}

TEST_F(AssetsManagerExTest, ManifestThatOnlyDropsFilesFinishes)
{
    FixtureManifest v1 = published("1");
    v1.assets["gone"] = {"old"};
    install(v1, storage);
    // Version 2 lists no assets, so the update only deletes version 1's file and still finishes.
    publish(published("2"));
    makeManager(storage)->update();
    ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ERROR_DECOMPRESS}));
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    EXPECT_FALSE(std::filesystem::exists(storage + "gone"));
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
}

TEST_F(AssetsManagerExTest, ManifestFailuresAreReportedWithTheirState)
{
    struct Case {
        const char* name;
        bool manifestUrl;
        const char* served; // null: 404
        Code code;
        State state;
    };
    // With no remote URL the manager fails before downloading and stays UNCHECKED. A 404 leaves it
    // in DOWNLOADING_MANIFEST. JSON that ends early is a parse error, back in UNCHECKED.
    const std::vector<Case> cases = {
        {"no manifest URL", false, "{}", Code::ERROR_DOWNLOAD_MANIFEST, State::UNCHECKED},
        {"manifest missing", true, nullptr, Code::ERROR_DOWNLOAD_MANIFEST, State::DOWNLOADING_MANIFEST},
        {"manifest invalid", true, "{\"version\": ", Code::ERROR_PARSE_MANIFEST, State::UNCHECKED},
    };
    for (const Case& c : cases) {
        events.clear();
        const std::string folder = dir.path() + c.name + "/";
        FixtureManifest installed = published("1");
        if (!c.manifestUrl)
            installed.remoteManifestUrl.clear();
        install(installed, folder);
        if (c.served)
            server.setFile("/pkg/project.manifest", c.served);
        else
            server.removeFile("/pkg/project.manifest");
        AssetsManagerEx* manager = makeManager(folder);
        manager->update();
        ASSERT_TRUE(runUntil({c.code})) << c.name;
        EXPECT_EQ(manager->getState(), c.state) << c.name;
        // Only a failed download names the manifest asset and carries the HTTP error text.
        if (c.code == Code::ERROR_DOWNLOAD_MANIFEST && c.manifestUrl) {
            EXPECT_EQ(events.back().assetId, "@manifest");
            EXPECT_EQ(events.back().message, "HTTP response code said error");
        }
    }
}

TEST_F(AssetsManagerExTest, WithoutInstalledManifestUpdateReportsIt)
{
    AssetsManagerEx* manager = makeManager(storage);
    EXPECT_FALSE(manager->getLocalManifest()->isLoaded());
    // Making the manager creates the storage folder, even with no manifest in it.
    EXPECT_TRUE(std::filesystem::is_directory(storage));
    manager->update();
    // The error is raised inside update, before any scheduler step, and nothing is requested.
    EXPECT_EQ(assetIds(Code::ERROR_NO_LOCAL_MANIFEST).size(), 1u);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(AssetsManagerExTest, NewerShippedManifestEmptiesTheStorageFolder)
{
    struct Case {
        const char* cached;
        const char* expectedVersion;
        bool storageKept;
    };
    // A cached version 1 is older than the shipped 2, so the storage folder is emptied and version
    // 2 is used. A cached 3 is newer, so it and the earlier download stay.
    for (const Case& c : std::vector<Case>{{"1", "2", false}, {"3", "3", true}}) {
        const std::string folder = dir.path() + "cached" + c.cached + "/";
        const std::string shipped = dir.path() + "shipped/project.manifest";
        writeAt(shipped, manifestJson(published("2")));
        install(published(c.cached), folder);
        writeAt(folder + "downloaded.bin", "from an earlier update");
        // The shipped manifest sits outside the folder and is passed as the manifest URL.
        AssetsManagerEx* manager = makeManager(folder, shipped);
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), c.expectedVersion) << c.cached;
        EXPECT_EQ(std::filesystem::exists(folder + "downloaded.bin"), c.storageKept) << c.cached;
        // The folder itself survives being emptied.
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(AssetsManagerExTest, ListenerHearsOnlyItsOwnManager)
{
    AssetsManagerEx* first = makeManager(dir.path() + "one/");
    AssetsManagerEx* second = makeManager(dir.path() + "two/");
    char expected[64];
    // The expected name is the prefix plus the manager's address as sixteen upper-case hex digits,
    // so each manager's name is its own.
    std::snprintf(expected, sizeof expected, "__cc_assets_manager_%016" PRIXPTR, reinterpret_cast<uintptr_t>(first));
    EXPECT_EQ(first->getEventName(), expected);
    EXPECT_NE(first->getEventName(), second->getEventName());

    int heard = 0;
    auto* listener = EventListenerAssetsManagerEx::create(first, [&](EventAssetsManagerEx* event) {
        EXPECT_EQ(event->getAssetsManagerEx(), first);
        ++heard;
    });
    EXPECT_TRUE(listener->checkAvailable());
    auto* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->checkAvailable());
    // A listener with no callback is not available, and one for no manager is not made at all.
    EXPECT_FALSE(EventListenerAssetsManagerEx::create(first, nullptr)->checkAvailable());
    EXPECT_EQ(EventListenerAssetsManagerEx::create(nullptr, [](EventAssetsManagerEx*) {}), nullptr);

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Neither folder has a manifest, so each update raises one error event during the call; the
    // listener hears only first's.
    second->update();
    first->update();
    EXPECT_EQ(heard, 1);
    dispatcher->removeEventListener(listener);
}

TEST_F(AssetsManagerExTest, AnArchiveThatFailsLeavesTheInstalledVersionCurrentAndNothingOfItBehind)
{
    const struct {
        const char* name;
        std::string zip;
    } cases[] = {
        {"third entry refused", makeZip({{"a.txt", "A"}, {"sub/b.txt", "B"}, {"../evil", "E"}})},
        // Some copies of the entry are written before the budget runs out.
        {"past its budget", repeatZipEntry(makeZip({{"zeros.bin", std::string(1 << 20, '\0')}}), 200)},
    };
    // Each case gets its own base folder, so an entry escaping to base/evil can be checked.
    for (const auto& c : cases) {
        ASSERT_FALSE(c.zip.empty()) << c.name;
        events.clear();
        server.clearLog();
        const std::string base = dir.path() + c.name + "/";
        const std::string folder = base + "game/";
        FixtureManifest v1 = published("1");
        v1.assets["keep.txt"] = {"kept"};
        install(v1, folder);
        FixtureManifest v2 = published("2");
        v2.assets["keep.txt"] = {"kept"};
        v2.assets["new.txt"] = {"new"};
        v2.assets["pack.zip"] = {c.zip, "", true};
        publish(v2);

        AssetsManagerEx* manager = makeManager(folder);
        manager->update();
        ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS})) << c.name;
        EXPECT_EQ(count(Code::ERROR_DECOMPRESS), 1u) << c.name;
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u) << c.name;
        EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE) << c.name;
        // The installed manifest and the manager's in-memory copy both stay at version 1.
        EXPECT_EQ(versionOf(folder + "project.manifest"), "1") << c.name;
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1") << c.name;
        // Nothing of the update: no archive, none of its files, no file that
        // arrived beside it, no temporary manifest.
        EXPECT_EQ(filesBelow(folder), (std::set<std::string>{"keep.txt", "project.manifest"})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(base + "evil")) << c.name;

        // The next start finds the update still to do.
        events.clear();
        server.clearLog();
        makeManager(folder)->update();
        ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS, Code::ALREADY_UP_TO_DATE})) << c.name;
        // The failure left nothing that marks version 2 as done, so a fresh manager still starts
        // the update.
        EXPECT_EQ(count(Code::ALREADY_UP_TO_DATE), 0u) << c.name;
        // The archive is fetched afresh rather than taken from a staged copy.
        EXPECT_EQ(server.countRequests("GET", "/pkg/pack.zip"), 1u) << c.name;
        EXPECT_EQ(versionOf(folder + "project.manifest"), "1") << c.name;

        // Nor does a try again keep anything: it fetches the whole update.
        events.clear();
        server.clearLog();
        // managers.back() is the manager made just above; its retry fetches new.txt again as well
        // as the archive.
        managers.back()->downloadFailedAssets();
        ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::ERROR_DECOMPRESS})) << c.name;
        EXPECT_EQ(server.countRequests("GET", "/pkg/new.txt"), 1u) << c.name;
        EXPECT_EQ(server.countRequests("GET", "/pkg/pack.zip"), 1u) << c.name;
        EXPECT_EQ(versionOf(folder + "project.manifest"), "1") << c.name;
    }
}

TEST_F(AssetsManagerExTest, PathsOutsideTheStorageFolderFailTheUpdateAndLeaveTheSearchPathsAlone)
{
    // Each case breaks one path in version 2 and names the asset id it expects refused; search
    // paths are reported under the id "searchPaths".
    const struct {
        const char* name;
        std::function<void(FixtureManifest& remote)> change;
        const char* refused;
    } cases[] = {
        {"asset path", [](FixtureManifest& remote) { remote.assets["x"] = {"escaped", "../x"}; }, "x"},
        {"search path", [](FixtureManifest& remote) { remote.searchPaths = {"fine", "../../../../.."}; },
         "searchPaths"},
        {"absolute search path", [](FixtureManifest& remote) { remote.searchPaths = {"/"}; }, "searchPaths"},
        {"search path alone",
         [](FixtureManifest& remote) {
             remote.assets.clear();
             remote.searchPaths = {"a/../../b"};
         },
         "searchPaths"},
    };
    FileUtils* files = FileUtils::getInstance();
    // Puts the process-wide search paths back when the test ends, however it ends.
    struct RestoredSearchPaths {
        std::vector<std::string> paths;
        ~RestoredSearchPaths() { FileUtils::getInstance()->setSearchPaths(paths); }
    } restored{files->getSearchPaths()};
    for (const auto& c : cases) {
        events.clear();
        const std::string folder = dir.path() + c.name + "/";
        install(published("1"), folder);
        FixtureManifest remote = published("2");
        remote.assets["ok"] = {"fine"};
        c.change(remote);
        publish(remote);

        AssetsManagerEx* manager = makeManager(folder);
        const std::vector<std::string> before = files->getSearchPaths();
        manager->update();
        ASSERT_TRUE(runUntil({Code::UPDATE_FINISHED, Code::UPDATE_FAILED, Code::ERROR_DECOMPRESS})) << c.name;
        EXPECT_EQ(count(Code::UPDATE_FAILED), 1u) << c.name;
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u) << c.name;
        EXPECT_EQ(assetIds(Code::ERROR_UPDATING), std::vector<std::string>{c.refused}) << c.name;
        EXPECT_EQ(versionOf(folder + "project.manifest"), "1") << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder + "project.manifest.temp")) << c.name;
        // A refused update leaves the search paths as they were.
        EXPECT_EQ(files->getSearchPaths(), before) << c.name;
        // A try again fails as well.
        events.clear();
        manager->downloadFailedAssets();
        // The retry fails inside the call, since the count is read without any scheduler step.
        EXPECT_EQ(count(Code::UPDATE_FAILED), 1u) << c.name;
        EXPECT_EQ(versionOf(folder + "project.manifest"), "1") << c.name;
    }
}

// Whatever goes wrong, a failed update leaves every file of the installed
// version and its manifest as they were; the same update served soundly
// afterwards installs the new version whole.
TEST_F(AssetsManagerExTest, AFailedUpdateLeavesTheInstalledVersionAsItWasAndASoundOneInstallsTheNewWhole)
{
    FixtureManifest v1 = published("1");
    v1.assets["keep.txt"] = {"kept in 1"};
    v1.assets["same.txt"] = {"the same in both"};
    v1.assets["drop.txt"] = {"dropped by 2"};
    // A manifest for version 9.9 pointing elsewhere, written into archive entries and asset files
    // that name the manager's own files.
    FixtureManifest elsewhere = published("9.9");
    elsewhere.packageUrl = "https://elsewhere.invalid/pkg/";
    const std::string hostile = manifestJson(elsewhere);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const Entries soundArchive = {{"inner/a.txt", "A"}, {"inner/b.txt", "B"}};

    struct Case {
        std::string name;
        // The entries of version 2's archive; the rest of it is common.
        Entries archive;
        // Serves version 2 as the first try meets it.
        std::function<void(FixtureManifest v2)> serveSpoilt;
        bool smallDisk = false;
    };
    // Builds a serveSpoilt that swaps in an archive with the given entries; the zip is made once
    // here and held by value in the callable.
    const auto withArchive = [&](const Entries& entries) {
        return [&, zip = makeZip(entries)](FixtureManifest v2) {
            v2.assets["pack.zip"].content = zip;
            publish(v2);
        };
    };
    // Each case gives a name, the entries of version 2's archive, how the first try is served, and
    // whether it runs on a small disk.
    std::vector<Case> cases = {
        // 8 MiB downloaded and 8 MiB unpacked do not fit on 16 MiB.
        {"disk full while unpacking", {{"same.txt", "the same in both"}, {"big.bin", noise(8 << 20)}},
         [&](FixtureManifest v2) { publish(v2); }, true},
        {"damaged later entry", soundArchive,
         [&](FixtureManifest v2) {
             // Entry 1 is damaged, after a sound entry 0 that matches a version 1 file.
             v2.assets["pack.zip"].content =
                 damageZipEntry(makeZip({{"same.txt", "the same in both"}, {"inner/b.txt", "B"}}), 1);
             publish(v2);
         }},
        {"later entry unlike its checksum", soundArchive,
         [&](FixtureManifest v2) {
             // The extra flag makes entry 1 disagree with its checksum.
             v2.assets["pack.zip"].content =
                 damageZipEntry(makeZip({{"same.txt", "the same in both"}, {"inner/b.txt", "B"}}), 1, true);
             publish(v2);
         }},
        {"dropped file then a 404", soundArchive,
         [&](FixtureManifest v2) {
             publish(v2);
             // new.txt is missing from the server.
             server.removeFile("/pkg/files/new.txt");
         }},
        {"digest mismatch", soundArchive,
         [&](FixtureManifest v2) {
             publish(v2);
             server.setFile("/pkg/files/keep.txt", "not what the manifest says");
         }},
        {"archive entry of the manifest before a damaged one", soundArchive,
         [&](FixtureManifest v2) {
             v2.assets["pack.zip"].content = damageZipEntry(makeZip({{"project.manifest", hostile}, {"inner/b.txt", "B"}}), 1);
             publish(v2);
         }},
    };
    // Archive entries that name the manager's own files, each holding the hostile manifest: its
    // temporary manifest, a version manifest, the archive itself, a staged file, and the manifest
    // as a folder.
    for (const char* own : {"./project.manifest.temp", "sub/../version.manifest", "pack.zip",
                            "project.manifest.staging/new/keep.txt", "project.manifest/"})
        cases.push_back({std::string("archive entry ") + own, soundArchive, withArchive({{"inner/a.txt", "A"}, {own, hostile}})});
    // Asset paths that name the same kinds of files.
    for (const char* own : {"project.manifest", "./project.manifest.temp", "a/../version.manifest",
                            "project.manifest.staging/new/keep.txt"}) {
        // own is captured by value, since the loop variable changes before the callable runs.
        cases.push_back({std::string("asset path ") + own, soundArchive, [&, own](FixtureManifest v2) {
                             v2.assets["own"] = {hostile, own};
                             publish(v2);
                         }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        server.clearLog();
        // Each case gets a folder named by its index in cases.
        const std::string base = dir.path() + std::to_string(&c - cases.data()) + "/";
        std::unique_ptr<SmallDisk> disk;
        if (c.smallDisk) {
            disk = std::make_unique<SmallDisk>(base);
            // Without a mount only this case is skipped, with a line shaped like gtest's own.
            if (!disk->mounted()) {
                std::printf("[ SKIPPED  ] %s: no tmpfs (%s)\n", c.name.c_str(), disk->error().c_str());
                continue;
            }
        }
        const std::string folder = base + "game/";
        install(v1, folder);
        FixtureManifest v2 = published("2");
        // Apart from the manifest, which an asset could otherwise replace on the server.
        v2.packageUrl = server.url("/pkg/files/");
        v2.assets["keep.txt"] = {"kept in 2"};
        v2.assets["same.txt"] = {"the same in both"};
        v2.assets["new.txt"] = {"new in 2"};
        v2.assets["pack.zip"] = {makeZip(c.archive), "", true};
        // The tree expected after the sound update: version 2's plain files, the manifest (whose
        // content is not compared) and the archive's entries.
        std::map<std::string, std::string> v2Files = {{"keep.txt", "kept in 2"},
                                                      {"same.txt", "the same in both"},
                                                      {"new.txt", "new in 2"},
                                                      {"project.manifest", ""}};
        for (const auto& [name, content] : c.archive)
            v2Files[name] = content;
        // serveSpoilt gets a copy of v2, so the v2 published soundly later is unchanged.
        c.serveSpoilt(v2);

        // The cases go on past one that does not settle, so that each shows.
        AssetsManagerEx* manager = makeManager(folder);
        manager->update();
        // A first try that never settles is recorded as a failure, and the next case runs.
        if (!runUntilSettled(manager)) {
            ADD_FAILURE() << "the first try did not settle";
            continue;
        }
        EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 0u);
        // Every version 1 file keeps its content, and the installed manifest stays byte for byte
        // the same.
        for (const auto& [key, asset] : v1.assets) {
            EXPECT_EQ(readFile(folder + key), asset.content) << key;
        }
        EXPECT_EQ(readFile(folder + "project.manifest"), manifestJson(v1));
        // assetFilesBelow leaves out the temporary manifest and the staging folder, which a failed
        // run may keep for a resume.
        EXPECT_EQ(assetFilesBelow(folder), (std::set<std::string>{"keep.txt", "same.txt", "drop.txt", "project.manifest"}));
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1");

        // The disk grows before the sound try.
        if (disk && !disk->grow()) {
            ADD_FAILURE() << "the small disk did not grow";
            continue;
        }
        // The same version 2, now served whole.
        publish(v2);
        events.clear();
        AssetsManagerEx* sound = makeManager(folder);
        sound->update();
        if (!runUntilSettled(sound)) {
            ADD_FAILURE() << "the sound try did not settle";
            continue;
        }
        EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
        // The folder holds exactly version 2's files and their folders: drop.txt is gone and
        // nothing of the spoilt try remains.
        EXPECT_EQ(filesBelow(folder), withFolders(v2Files));
        for (const auto& [path, content] : v2Files) {
            if (path != "project.manifest") {
                EXPECT_EQ(readFile(folder + path), content) << path;
            }
        }
        EXPECT_EQ(versionOf(folder + "project.manifest"), "2");
    }
}

// A run that ends with some files arrived and one half-way leaves the
// installed version as it was; the next start resumes the update, continuing
// the half-fetched file, and installs the new version whole.
TEST_F(AssetsManagerExTest, AnInterruptedUpdateLeavesTheInstalledVersionAndTheNextStartFinishesIt)
{
    FixtureManifest v1 = published("1");
    v1.assets["keep.txt"] = {"kept in 1"};
    v1.assets["drop.txt"] = {"dropped by 2"};
    install(v1, storage);
    FixtureManifest v2 = published("2");
    v2.assets["keep.txt"] = {"kept in 2"};
    // 200,000 noise bytes, paused below at 50,000.
    v2.assets["big.bin"] = {noise(200'000)};
    v2.assets["pack.zip"] = {makeZip({{"inner/a.txt", "A"}}), "", true};
    publish(v2);
    HttpTestServer::Behaviour halfWay;
    // The server sends the first 50,000 bytes of big.bin and then holds the request.
    halfWay.pauseAfter = 50'000;
    server.setBehaviour("/pkg/big.bin", halfWay);

    AssetsManagerEx* first = makeManager(storage);
    first->update();
    // Waits until keep.txt and pack.zip have arrived and big.bin is the one held request.
    ASSERT_TRUE(waitFor(
        [&] { return assetIds(Code::ASSET_UPDATED).size() == 2 && server.heldCount() == 1; },
        [&] {
            scheduler->update(0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    // The manager goes as it would at the end of a run, with its download still open.
    dropManager(first);
    // The pause is lifted for later requests, and the held request is let go.
    server.setBehaviour("/pkg/big.bin", {});
    server.releaseHeld();
    // Version 1 is still in place, drop.txt included.
    EXPECT_EQ(readFile(storage + "keep.txt"), "kept in 1");
    EXPECT_EQ(readFile(storage + "drop.txt"), "dropped by 2");
    EXPECT_EQ(readFile(storage + "project.manifest"), manifestJson(v1));
    EXPECT_EQ(assetFilesBelow(storage), (std::set<std::string>{"keep.txt", "drop.txt", "project.manifest"}));

    events.clear();
    server.clearLog();
    AssetsManagerEx* next = makeManager(storage);
    next->update();
    ASSERT_TRUE(runUntilSettled(next));
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    EXPECT_NE(std::find_if(events.begin(), events.end(),
                           [](const Seen& seen) {
                               return seen.message.find("Resuming from previous unfinished update") == 0;
                           }),
              events.end());
    std::vector<std::string> bigRanges;
    for (const auto& request : server.requests()) {
        if (request.method == "GET" && request.path == "/pkg/big.bin")
            bigRanges.push_back(request.range);
    }
    ASSERT_EQ(bigRanges.size(), 1u);
    // A Range header starting "bytes=" shows the half-fetched file was continued rather than
    // fetched from the start.
    EXPECT_EQ(bigRanges[0].compare(0, 6, "bytes="), 0) << bigRanges[0];
    // drop.txt is gone and the archive's entry is installed.
    EXPECT_EQ(filesBelow(storage), (std::set<std::string>{"keep.txt", "big.bin", "inner/", "inner/a.txt", "project.manifest"}));
    EXPECT_EQ(readFile(storage + "keep.txt"), "kept in 2");
    EXPECT_EQ(readFile(storage + "big.bin"), v2.assets["big.bin"].content);
    EXPECT_EQ(readFile(storage + "inner/a.txt"), "A");
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
}
