#include "engine/extensions/UpdateStaging.h"

#include "engine/extensions/AssetsManagerEx.h"
#include "tests/engine/extensions/AssetsManagerExFixture.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef UPDATE_RUN_CHILD_PATH
#error "UPDATE_RUN_CHILD_PATH names the program that runs one start of the manager"
#endif

using namespace engine;
using namespace engine::extension;
using namespace engine::testing;

namespace {

namespace fs = std::filesystem;

const std::string kStaging = AssetsManagerEx::STAGING_FOLDERNAME;

// Version 2 changes a file, adds two in new folders and an archive, and
// drops two, one of them the only file of its folder; version 3 is version
// 1's files again, with version 2's archive (whose entries no manifest
// lists, so that no later version removes them), under a version of its own.
struct Versions {
    FixtureManifest v1;
    FixtureManifest v2;
    FixtureManifest v3;
    std::map<std::string, std::string> v1Files;
    std::map<std::string, std::string> v2Files;
    std::map<std::string, std::string> v3Files;
};

// One start of the manager in a process of its own, as it ended.
struct ChildStart {
    // Ended by the SIGKILL it sent itself after the step asked for.
    bool killed = false;
    // Ran to its end.
    bool ran = false;
    // The steps of a commit, or of its completion, that it passed.
    std::vector<std::string> steps;
};

// Runs update_run_child on the storage folder; kill is a step's number or
// name, or "none". Its output goes to the file given, made anew.
ChildStart startInChild(const std::string& storage, const std::string& kill, bool startOnly,
                        const std::string& output)
{
    std::vector<std::string> arguments = {storage, HttpsTestServer::certificateFile(), kill};
    if (startOnly)
        arguments.emplace_back("start-only");
    std::error_code ignored;
    fs::remove(output, ignored);
    const int status = runProgramStatus(UPDATE_RUN_CHILD_PATH, arguments, storage, output);
    ChildStart start;
    start.killed = status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    start.ran = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream lines(readFile(output));
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 5, "step ") == 0)
            start.steps.push_back(line.substr(5));
    }
    return start;
}

void copyFolder(const std::string& from, const std::string& to)
{
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The asset files below a storage folder with their bytes: none of the
// manager's own, the installed manifest neither.
std::map<std::string, std::string> assetBytesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : assetFilesBelow(folder)) {
        if (name.back() != '/' && name != AssetsManagerEx::MANIFEST_FILENAME)
            files[name] = readFile(folder + name);
    }
    return files;
}

// The version a storage folder holds whole, its files and its manifest
// alike, with no commit left to complete; otherwise what it holds.
std::string heldWhole(const std::string& folder, const Versions& versions)
{
    const std::map<std::string, std::string> files = assetBytesBelow(folder);
    const std::string manifest = folder + AssetsManagerEx::MANIFEST_FILENAME;
    const std::string version = versionOf(manifest);
    const bool recorded = fs::exists(fs::symlink_status(folder + kStaging + "/commit"));
    if (!recorded && version == "1" && files == versions.v1Files && readFile(manifest) == manifestJson(versions.v1))
        return "1";
    if (!recorded && version == "2" && files == versions.v2Files)
        return "2";
    if (!recorded && version == "3" && files == versions.v3Files)
        return "3";
    std::string held = std::string(recorded ? "a commit record, " : "") + "manifest " + version + " over";
    for (const auto& [path, bytes] : files)
        held += " " + path + "=\"" + bytes + "\"";
    return held;
}

class UpdateStagingTest : public AssetsManagerExTest {
protected:
    Versions versionsOn(const HttpsTestServer* on = nullptr) const
    {
        Versions versions;
        versions.v1 = published("1", on);
        versions.v1Files = {{"keep.txt", "kept"},
                            {"change.txt", "before"},
                            {"drop.txt", "dropped by 2"},
                            {"sub/old.txt", "the only file of sub"}};
        for (const auto& [path, bytes] : versions.v1Files)
            versions.v1.assets[path] = {bytes};
        versions.v2 = published("2", on);
        versions.v2Files = {{"keep.txt", "kept"},
                            {"change.txt", "after"},
                            {"new.txt", "new in 2"},
                            {"deep/er/new.txt", "deep in 2"},
                            {"inner/a.txt", "A"}};
        for (const auto& [path, bytes] : versions.v2Files) {
            if (path != "inner/a.txt")
                versions.v2.assets[path] = {bytes};
        }
        versions.v2.assets["pack.zip"] = {makeZip({{"inner/a.txt", "A"}}), "", true};
        versions.v3 = versions.v1;
        versions.v3.version = "3";
        versions.v3.assets["pack.zip"] = versions.v2.assets["pack.zip"];
        versions.v3Files = versions.v1Files;
        versions.v3Files["inner/a.txt"] = "A";
        return versions;
    }

    std::string recordOf(const std::string& folder) const { return folder + kStaging + "/commit"; }

    // Version 1 installed and version 2 staged by a run whose batch failed
    // (one file missing on the server), as a resume finds it; the server
    // then has all of version 2 again. The manager of that run, still there.
    AssetsManagerEx* stagedByAFailedBatch(const std::string& folder, const Versions& versions)
    {
        install(versions.v1, folder);
        publish(versions.v2);
        server.removeFile("/pkg/new.txt");
        events.clear();
        AssetsManagerEx* first = makeManager(folder);
        first->update();
        EXPECT_TRUE(runUntil({Code::UPDATE_FAILED, Code::UPDATE_FINISHED}));
        EXPECT_EQ(count(Code::UPDATE_FAILED), 1u);
        publish(versions.v2);
        return first;
    }

    // A start after the others finds version 2 whole and current.
    void expectFoundCurrent(const std::string& folder, const Versions& versions)
    {
        events.clear();
        AssetsManagerEx* later = makeManager(folder);
        later->update();
        ASSERT_TRUE(runUntilSettled(later));
        EXPECT_EQ(count(Code::ALREADY_UP_TO_DATE), 1u);
        EXPECT_EQ(heldWhole(folder, versions), "2");
        dropManager(later);
    }

    // A start finds version 1 whole, and its update installs version 2 whole.
    void expectOneThenTwo(const std::string& folder, const Versions& versions)
    {
        events.clear();
        AssetsManagerEx* next = makeManager(folder);
        EXPECT_EQ(heldWhole(folder, versions), "1");
        next->update();
        ASSERT_TRUE(runUntilSettled(next));
        EXPECT_EQ(heldWhole(folder, versions), "2");
    }
};

// The files the server was asked for, its manifest aside, in order.
std::vector<std::string> fetchedFiles(const HttpTestServer& server)
{
    std::vector<std::string> fetched;
    for (const auto& request : server.requests()) {
        if (request.method == "GET" && request.path != "/pkg/project.manifest")
            fetched.push_back(request.path);
    }
    std::sort(fetched.begin(), fetched.end());
    return fetched;
}

bool contains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Everything below a folder, the update's own files too: each file with its
// bytes, each folder, each link with where it points.
std::map<std::string, std::string> everythingBelow(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (entry.is_symlink())
            found[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            found[name + "/"] = "";
        else
            found[name] = readFile(entry.path().string());
    }
    return found;
}

// The moments of a commit at which another manager comes: the record
// written, the first file set aside, the first moved in, the manifest
// installed, the record removed. Each is the start of a step's name.
const std::vector<std::string> kCommitMoments = {"record", "aside ", "in ", "manifest", "unrecord"};

// What the update of a manager that finds the storage folder another's says.
const std::string kStorageBusy = "Another copy of the game, or an earlier try of this update, is updating the game's files";

} // namespace

// A commit ended by SIGKILL after each of its steps in turn (the record,
// every move, the manifest's install, the record's removal, the clean-up)
// leaves, after the next start, version 1 or version 2 whole under its own
// manifest, whether that start finds version 2 offered again (then 2, from
// what was staged, fetching no file again), finds no update server, or finds
// a version 3 that lists version 1's files (then 3 whole).
TEST_F(UpdateStagingTest, ACommitCutAfterAnyOfItsStepsIsPutBackOrFinishedByTheNextStart)
{
    bool ranWhole = false;
    for (size_t cut = 1; cut < 100 && !ranWhole; ++cut) {
        SCOPED_TRACE("cut after step " + std::to_string(cut));
        auto updates = std::make_unique<HttpsTestServer>();
        ASSERT_TRUE(updates->ok());
        const Versions versions = versionsOn(updates.get());
        const std::string base = dir.path() + std::to_string(cut) + "/";
        const std::string cutStorage = base + "cut/";
        install(versions.v1, cutStorage);
        publish(versions.v2, updates.get());
        const ChildStart child = startInChild(cutStorage, std::to_string(cut), false, base + "child.txt");
        if (!child.killed) {
            // Past its last step: the commit ran whole.
            ASSERT_TRUE(child.ran) << readFile(base + "child.txt");
            EXPECT_GT(cut, 10u) << "too few steps";
            EXPECT_EQ(heldWhole(cutStorage, versions), "2");
            ranWhole = true;
            break;
        }
        ASSERT_EQ(child.steps.size(), cut) << readFile(base + "child.txt");
        SCOPED_TRACE("the step " + child.steps.back());
        const bool installed = std::count(child.steps.begin(), child.steps.end(), "manifest") > 0;
        for (const char* offer : {"same", "other", "gone"})
            copyFolder(cutStorage, base + offer + "/");

        events.clear();
        updates->clearLog();
        AssetsManagerEx* same = makeManager(base + "same/");
        same->update();
        ASSERT_TRUE(runUntilSettled(same));
        EXPECT_EQ(heldWhole(base + "same/", versions), "2");
        EXPECT_EQ(fetchedFiles(*updates), std::vector<std::string>{});
        dropManager(same);

        publish(versions.v3, updates.get());
        events.clear();
        AssetsManagerEx* other = makeManager(base + "other/");
        other->update();
        ASSERT_TRUE(runUntilSettled(other));
        EXPECT_EQ(heldWhole(base + "other/", versions), "3");
        dropManager(other);

        updates.reset();
        events.clear();
        AssetsManagerEx* gone = makeManager(base + "gone/");
        gone->update();
        ASSERT_TRUE(runUntil({Code::ERROR_DOWNLOAD_MANIFEST}));
        EXPECT_EQ(heldWhole(base + "gone/", versions), installed ? "2" : "1");
        // What an installed update leaves goes without a server; what a put
        // back one leaves stays for the resume.
        EXPECT_EQ(fs::exists(base + "gone/" + kStaging), !installed);
        dropManager(gone);
    }
    EXPECT_TRUE(ranWhole);
}

// A start that puts a cut commit back, itself ended after each of its steps
// in turn: the start after it completes the job, and version 1 is whole.
TEST_F(UpdateStagingTest, AStartCutWhileItPutsACommitBackIsCompletedByTheNext)
{
    const Versions versions = versionsOn();
    const std::string cutStorage = dir.path() + "cut/";
    install(versions.v1, cutStorage);
    publish(versions.v2);
    // Midway: a file set aside and its successor moved in, others not yet.
    ASSERT_TRUE(startInChild(cutStorage, "in change.txt", false, dir.path() + "commit.txt").killed);

    bool ranWhole = false;
    for (size_t cut = 1; cut < 100 && !ranWhole; ++cut) {
        SCOPED_TRACE("start cut after step " + std::to_string(cut));
        const std::string folder = dir.path() + std::to_string(cut) + "/";
        copyFolder(cutStorage, folder);
        const ChildStart start = startInChild(folder, std::to_string(cut), true, folder + "../child.txt");
        if (!start.killed) {
            ASSERT_TRUE(start.ran);
            EXPECT_GT(cut, 3u) << "too few steps";
            ranWhole = true;
        } else {
            ASSERT_EQ(start.steps.size(), cut);
            SCOPED_TRACE("the step " + start.steps.back());
        }
        AssetsManagerEx* next = makeManager(folder);
        EXPECT_EQ(heldWhole(folder, versions), "1");
        dropManager(next);
    }
    EXPECT_TRUE(ranWhole);
}

// A file set aside that cannot be put back (a file stands where its folder
// was) keeps the record: the copy survives, nothing is installed meanwhile,
// and the next start, once the way is clear, puts it back.
TEST_F(UpdateStagingTest, ASetAsideFileThatCannotBePutBackWaitsForTheNextStart)
{
    const Versions versions = versionsOn();
    install(versions.v1, storage);
    publish(versions.v2);
    ASSERT_TRUE(startInChild(storage, "aside sub/old.txt", false, dir.path() + "commit.txt").killed);
    const std::string copy = storage + kStaging + "/aside/sub/old.txt";
    ASSERT_EQ(readFile(copy), "the only file of sub");
    fs::remove(storage + "sub");
    writeAt(storage + "sub", "in the way");

    {
        LogCapture log;
        AssetsManagerEx* blocked = makeManager(storage);
        EXPECT_EQ(readFile(copy), "the only file of sub");
        EXPECT_TRUE(fs::exists(recordOf(storage)));
        EXPECT_TRUE(contains(log.lines(), "could not put sub/old.txt back"));
        // The other file set aside is back in place.
        EXPECT_EQ(readFile(storage + "drop.txt"), "dropped by 2");
        server.clearLog();
        blocked->update();
        EXPECT_EQ(blocked->getState(), State::FAIL_TO_UPDATE);
        EXPECT_EQ(assetIds(Code::ERROR_UPDATING), std::vector<std::string>{AssetsManagerEx::MANIFEST_ID});
        EXPECT_EQ(server.requests().size(), 0u);
        EXPECT_EQ(readFile(copy), "the only file of sub");
        dropManager(blocked);
    }

    fs::remove(storage + "sub");
    expectOneThenTwo(storage, versions);
}

// Files staged by a run whose batch failed, one of them altered and one
// removed before the next start, and an entry of an archive altered: the
// resume fetches the two files again, with a log line each, unpacks the
// archive again from its checked copy, and installs the new version whole.
TEST_F(UpdateStagingTest, AResumeFetchesAgainTheStagedFilesThatChangedOrWent)
{
    const Versions versions = versionsOn();
    dropManager(stagedByAFailedBatch(storage, versions));
    writeAt(staged(storage, "change.txt"), "altered between the runs");
    ASSERT_TRUE(fs::remove(staged(storage, "deep/er/new.txt")));
    ASSERT_EQ(readFile(staged(storage, "inner/a.txt")), "A");
    writeAt(staged(storage, "inner/a.txt"), "an altered entry");

    server.clearLog();
    events.clear();
    LogCapture log;
    AssetsManagerEx* next = makeManager(storage);
    next->update();
    ASSERT_TRUE(runUntilSettled(next));
    EXPECT_EQ(heldWhole(storage, versions), "2");
    EXPECT_EQ(fetchedFiles(server),
              (std::vector<std::string>{"/pkg/change.txt", "/pkg/deep/er/new.txt", "/pkg/new.txt"}));
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.find("is gone or unlike its digest") != std::string::npos; }),
              2);
}

// The staging folder, one of its own folders left by an earlier run, a
// folder of a staged file or a partial download, planted as a link or a
// file, is removed, never followed, with a log line; the update installs
// whole and nothing outside the storage folder changes.
TEST_F(UpdateStagingTest, ALinkOrFileInThePlaceOfTheStagingFoldersIsRemovedNeverFollowed)
{
    struct Case {
        std::string name;
        // Below the staging folder; empty for the folder itself.
        std::string planted;
        bool link;
        // Planted in what a failed batch left for a resume.
        bool resume;
        // Found where it would be used; one among what a start clears is
        // removed with the rest, without a line of its own.
        bool logged = true;
        // A link to the file outside, not to the folder.
        bool toFile = false;
    };
    const std::vector<Case> cases = {
        {"staging folder as a link", "", true, false},
        {"staging folder as a file", "", false, false},
        {"set-aside folder as a link on a resume", "aside", true, true},
        {"staged folder as a link on a resume", "new", true, true},
        {"a staged file's folder as a link on a resume", "new/deep", true, true},
        {"a set-aside file's folder as a link on a resume", "aside/sub", true, true, false},
        {"a partial download as a link on a resume", "new/new.txt.tmp", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir.path() + std::to_string(&c - cases.data()) + "/";
        const std::string folder = base + "game/";
        const std::string outside = base + "outside/";
        writeAt(outside + "canary", "outside");
        const Versions versions = versionsOn();
        install(versions.v1, folder);
        publish(versions.v2);
        if (c.resume)
            dropManager(stagedByAFailedBatch(folder, versions));
        events.clear();
        const std::string planted = folder + kStaging + (c.planted.empty() ? "" : "/" + c.planted);
        fs::remove_all(planted);
        if (c.toFile)
            fs::create_symlink(outside + "canary", planted);
        else if (c.link)
            fs::create_directory_symlink(outside, planted);
        else
            writeAt(planted, "not a folder");

        LogCapture log;
        AssetsManagerEx* manager = makeManager(folder);
        manager->update();
        ASSERT_TRUE(runUntilSettled(manager));
        EXPECT_EQ(heldWhole(folder, versions), "2");
        EXPECT_EQ(filesBelow(outside), std::set<std::string>{"canary"});
        EXPECT_EQ(readFile(outside + "canary"), "outside");
        const std::string line = c.toFile ? "removed the link " + planted
                                          : std::string("removed the ") + (c.link ? "link" : "file")
                                                + " in the place of the folder " + planted + "/";
        EXPECT_EQ(contains(log.lines(), line), c.logged) << line;
        dropManager(manager);
    }
}

// An update call while the commit runs (its record written) leaves it alone:
// the record is the commit's own, not one cut short.
TEST_F(UpdateStagingTest, AnUpdateCallDuringTheCommitLeavesItAlone)
{
    const Versions versions = versionsOn();
    install(versions.v1, storage);
    publish(versions.v2);
    std::atomic<bool> recorded{false};
    std::atomic<bool> goOn{false};
    UpdateStaging::setStepHook([&](const std::string& step) {
        if (step != "record")
            return;
        recorded = true;
        while (!goOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    AssetsManagerEx* manager = makeManager(storage);
    manager->update();
    const bool held = waitFor([&] { return recorded.load(); },
                              [&] {
                                  scheduler->update(0.1f);
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              });
    manager->update();
    const State during = manager->getState();
    goOn = true;
    const bool settled = runUntilSettled(manager);
    UpdateStaging::setStepHook(nullptr);
    ASSERT_TRUE(held);
    EXPECT_EQ(during, State::UNZIPPING);
    ASSERT_TRUE(settled);
    EXPECT_EQ(count(Code::ERROR_UPDATING), 0u);
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    EXPECT_EQ(heldWhole(storage, versions), "2");
}

// A second copy of the game started while the first commits, at each of
// the commit's moments in turn (the first stopped there): it completes
// nothing and touches nothing in the storage folder, and its update says
// that another copy updates. Once the first goes on, the folder holds
// version 2 whole, and a start after both finds it current.
TEST_F(UpdateStagingTest, ASecondCopyStartedWhileTheFirstCommitsTouchesNothingAndSaysSo)
{
    const Versions versions = versionsOn();
    for (const std::string& moment : kCommitMoments) {
        SCOPED_TRACE("the first stopped at " + moment);
        const std::string base = dir.path() + std::to_string(&moment - kCommitMoments.data()) + "/";
        const std::string folder = base + "game/";
        install(versions.v1, folder);
        publish(versions.v2);
        const pid_t first = startProgram(UPDATE_RUN_CHILD_PATH,
                                         {folder, HttpsTestServer::certificateFile(), "stop:" + moment}, folder,
                                         base + "first.txt");
        ASSERT_GT(first, 0);
        // However the test ends, the first does not stay stopped.
        struct Reap {
            pid_t pid;
            ~Reap()
            {
                if (pid > 0) {
                    kill(pid, SIGKILL);
                    waitForProgram(pid);
                }
            }
        } reap{first};
        const int stopped = waitForProgram(first, WUNTRACED);
        ASSERT_TRUE(stopped >= 0 && WIFSTOPPED(stopped)) << readFile(base + "first.txt");

        const std::map<std::string, std::string> before = everythingBelow(folder);
        const ChildStart second = startInChild(folder, "none", false, base + "second.txt");
        EXPECT_EQ(everythingBelow(folder), before);
        kill(first, SIGCONT);
        const int firstEnd = waitForProgram(first);
        reap.pid = 0;

        const std::string said = readFile(base + "second.txt");
        EXPECT_TRUE(second.ran) << said;
        EXPECT_TRUE(second.steps.empty()) << said;
        EXPECT_NE(said.find("event 7 @manifest : " + kStorageBusy), std::string::npos) << said;
        EXPECT_NE(said.find("state 11"), std::string::npos) << said;
        EXPECT_TRUE(WIFEXITED(firstEnd) && WEXITSTATUS(firstEnd) == 0) << readFile(base + "first.txt");
        EXPECT_NE(readFile(base + "first.txt").find("state 10"), std::string::npos) << readFile(base + "first.txt");
        EXPECT_EQ(heldWhole(folder, versions), "2");

        expectFoundCurrent(folder, versions);
    }
}

// The same within one process: a second manager made on the storage folder
// while the first one's commit runs is another copy too.
TEST_F(UpdateStagingTest, ASecondManagerMadeWhileTheFirstCommitsTouchesNothingAndSaysSo)
{
    const Versions versions = versionsOn();
    for (const std::string& moment : kCommitMoments) {
        SCOPED_TRACE("the first held at " + moment);
        const std::string folder = dir.path() + std::to_string(&moment - kCommitMoments.data()) + "/";
        install(versions.v1, folder);
        publish(versions.v2);
        std::atomic<bool> reached{false};
        std::atomic<bool> goOn{false};
        UpdateStaging::setStepHook([&](const std::string& step) {
            if (reached || step.compare(0, moment.size(), moment) != 0)
                return;
            reached = true;
            while (!goOn)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        events.clear();
        AssetsManagerEx* first = makeManager(folder);
        first->update();
        const bool held = waitFor([&] { return reached.load(); },
                                  [&] {
                                      scheduler->update(0.1f);
                                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                  });

        const std::map<std::string, std::string> before = everythingBelow(folder);
        events.clear();
        AssetsManagerEx* second = makeManager(folder);
        second->update();
        const std::vector<Seen> said = events;
        const State secondState = second->getState();
        const std::map<std::string, std::string> after = everythingBelow(folder);
        goOn = true;
        const bool settled = runUntilSettled(first);
        UpdateStaging::setStepHook(nullptr);
        ASSERT_TRUE(held);
        ASSERT_TRUE(settled);

        EXPECT_EQ(after, before);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].code, Code::ERROR_UPDATING);
        EXPECT_EQ(said[0].assetId, AssetsManagerEx::MANIFEST_ID);
        EXPECT_EQ(said[0].message.rfind(kStorageBusy, 0), 0u) << said[0].message;
        EXPECT_EQ(secondState, State::FAIL_TO_UPDATE);
        EXPECT_EQ(first->getState(), State::UP_TO_DATE);
        EXPECT_EQ(heldWhole(folder, versions), "2");
        // Asked again, the second still says so: a new manager tries anew.
        events.clear();
        second->update();
        EXPECT_EQ(assetIds(Code::ERROR_UPDATING), std::vector<std::string>{AssetsManagerEx::MANIFEST_ID});
        dropManager(second);

        expectFoundCurrent(folder, versions);
        dropManager(first);
    }
}

// Two keys of the installed manifest name one file ("x.txt", "./x.txt") and
// the new version drops both: the commit drops the file once and installs.
TEST_F(UpdateStagingTest, AFileDroppedUnderTwoKeysIsDroppedOnce)
{
    FixtureManifest v1 = published("1");
    v1.assets["a"] = {"one file", "x.txt"};
    v1.assets["b"] = {"one file", "./x.txt"};
    install(v1, storage);
    FixtureManifest v2 = published("2");
    v2.assets["new.txt"] = {"new in 2"};
    publish(v2);
    AssetsManagerEx* manager = makeManager(storage);
    manager->update();
    ASSERT_TRUE(runUntilSettled(manager));
    EXPECT_EQ(count(Code::ERROR_UPDATING), 0u);
    EXPECT_EQ(count(Code::UPDATE_FINISHED), 1u);
    EXPECT_EQ(assetFilesBelow(storage), (std::set<std::string>{"new.txt", "project.manifest"}));
    EXPECT_EQ(versionOf(storage + "project.manifest"), "2");
}

// Found among the staged files on a resume, what the update did not stage
// (a file of something else's, a partial download of another copy's, a name
// with a line break, one of the update's own names, a folder of another's)
// is removed, each with a log line, and never installed. The record names
// only the update's files, so a commit cut after it still goes back whole.
TEST_F(UpdateStagingTest, WhatTheUpdateDidNotStageIsRemovedAndNeverInstalled)
{
    const Versions versions = versionsOn();
    dropManager(stagedByAFailedBatch(storage, versions));
    const std::vector<std::string> planted = {"foreign.txt", "other.txt.tmp", "u\nend", "version.manifest",
                                              "deep/foreign/x.txt"};
    for (const std::string& name : planted)
        writeAt(staged(storage, name), "not the update's");

    ASSERT_TRUE(startInChild(storage, "in change.txt", false, dir.path() + "commit.txt").killed);
    const std::string commit = readFile(dir.path() + "commit.txt");
    for (const char* shown : {"foreign.txt", "other.txt.tmp", "u?end", "version.manifest", "deep/foreign/"})
        EXPECT_NE(commit.find("removed " + staged(storage, shown) + ", which the update did not stage"),
                  std::string::npos)
            << shown << "\n" << commit;
    expectOneThenTwo(storage, versions);
}

// A record that cannot be read (a hand edit, a damaged disk) is never
// guessed at: nothing moves, nothing is fetched, and the update says so and
// what the player can do.
TEST_F(UpdateStagingTest, AnUnreadableRecordIsLeftAloneAndTheUpdateSaysWhatToDo)
{
    const Versions versions = versionsOn();
    install(versions.v1, storage);
    publish(versions.v2);
    writeAt(recordOf(storage), "update commit 1\nversion 2\nreplace keep.txt\nmove everything\nend\n");
    AssetsManagerEx* manager = makeManager(storage);
    server.clearLog();
    manager->update();
    EXPECT_EQ(manager->getState(), State::FAIL_TO_UPDATE);
    ASSERT_EQ(count(Code::ERROR_UPDATING), 1u);
    EXPECT_EQ(events.back().assetId, AssetsManagerEx::MANIFEST_ID);
    EXPECT_EQ(events.back().message,
              "The record of an update cut short cannot be read, so no update can be installed; a full "
              "installation installs the game anew");
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(assetBytesBelow(storage), versions.v1Files);
    EXPECT_TRUE(fs::exists(recordOf(storage)));
}

// A failed update lets the storage folder go. Asked to go on, it takes it
// again: not while another manager holds it, and it stops when another has
// installed something meanwhile; nothing of the other's is touched.
TEST_F(UpdateStagingTest, AFailedUpdateAskedToGoOnTakesTheFolderAgainOnlyAsItLeftIt)
{
    const Versions versions = versionsOn();
    AssetsManagerEx* first = stagedByAFailedBatch(storage, versions);
    AssetsManagerEx* second = makeManager(storage);
    events.clear();
    first->downloadFailedAssets();
    ASSERT_EQ(count(Code::ERROR_UPDATING), 1u);
    EXPECT_EQ(events.back().message.rfind(kStorageBusy, 0), 0u) << events.back().message;
    EXPECT_EQ(first->getState(), State::FAIL_TO_UPDATE);

    second->update();
    ASSERT_TRUE(runUntilSettled(second));
    ASSERT_EQ(heldWhole(storage, versions), "2");
    server.clearLog();
    events.clear();
    first->downloadFailedAssets();
    ASSERT_EQ(count(Code::ERROR_UPDATING), 1u);
    EXPECT_EQ(events.back().message, "The game's files changed while this update waited; try the update again");
    EXPECT_EQ(first->getState(), State::FAIL_TO_UPDATE);
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(heldWhole(storage, versions), "2");
}
