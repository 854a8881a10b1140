/*
 * Exercises Downloader end to end against a local test server and a temporary folder. The fixture
 * sends every task callback into maps keyed by task identifier and notes whether any callback ran
 * off the test's thread. Reports arrive only while the Director's scheduler is updated, so each
 * test loops on pump() until enough outcomes exist. The cases follow a file through its header
 * request, a .tmp file and the rename into place, then cover resuming from leftovers, error codes
 * and texts, refused input, redirects, the limit on parallel transfers, and destroying the
 * downloader mid-flight.
 */
#include "engine/network/Downloader.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::network;
using engine::testing::HttpTestServer;
using engine::testing::HttpsTestServer;
using engine::testing::readFile;
using engine::testing::TempDir;
using engine::testing::waitFor;

namespace {

// Bytes that differ at every offset, so a misplaced range shows.
std::string pattern(size_t size, unsigned seed = 7)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Each step advances the seed by a fixed multiply-and-add and keeps the byte just above
        // its low 16 bits. Another seed gives another sequence, which tests use to tell one file's
        // bytes from another's.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Records what a task's last report said. onFileTaskSuccess stores the default, so code 0 with
// empty text means success; errors keep the code, the implementation's own number and the message.
struct Outcome {
    int code = 0;
    int internal = 0;
    std::string text;
};

// A downloader whose callbacks record what they report, and on which thread.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler = Director::getInstance()->getScheduler();
        ASSERT_TRUE(server.ok());
        downloader = std::make_unique<Downloader>();
        // Each callback notes its thread, then stores into a map by identifier. A repeated report
        // for one task therefore replaces the earlier one instead of raising the count that
        // finish() waits for.
        downloader->onFileTaskSuccess = [this](const DownloadTask& task) {
            noteThread();
            outcomes[task.identifier] = Outcome{};
        };
        downloader->onTaskError = [this](const DownloadTask& task, int code, int internal, const std::string& text) {
            noteThread();
            outcomes[task.identifier] = Outcome{code, internal, text};
        };
        // Keeps only the total and expected sizes, as a pair, in the order reported, so tests can
        // check the first and the last.
        downloader->onTaskProgress = [this](const DownloadTask& task, int64_t, int64_t total, int64_t expected) {
            noteThread();
            progress[task.identifier].push_back({total, expected});
        };
    }

    void noteThread()
    {
        if (std::this_thread::get_id() != mainThread)
            offMainThread = true;
    }

    void pump()
    {
        // Each pump advances 0.1 s, one full tick interval, so every call makes reports due. The
        // sleep gives background work time to move on between updates.
        scheduler->update(0.1f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool finish(size_t count)
    {
        // Waits until at least count tasks have reported, updating the scheduler between checks.
        // Tests assert on the result, so a false result ends the test.
        return waitFor([&] { return outcomes.size() >= count; }, [&] { pump(); });
    }

    std::shared_ptr<const DownloadTask> fetch(const std::string& path, const std::string& target,
                                              const std::string& id)
    {
        // The target is appended to dir.path() as given. A target such as "sub/a.bin" therefore
        // lands in a subfolder the downloader must create. The returned task may be dropped;
        // reports still arrive.
        return downloader->createDownloadFileTask(server.url(path), dir.path() + target, id);
    }

    Scheduler* scheduler = nullptr;
    HttpTestServer server;
    TempDir dir;
    std::unique_ptr<Downloader> downloader;
    std::map<std::string, Outcome> outcomes;
    std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> progress;
    // Taken when the fixture is built, on the thread that runs the test body and pumps the
    // scheduler.
    const std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
};

} // namespace

TEST_F(DownloaderTest, FetchesAFileThroughAHeaderRequestAndATemporaryFile)
{
    const std::string body = pattern(100'000);
    server.setFile("/a.bin", body);
    fetch("/a.bin", "sub/a.bin", "a");
    ASSERT_TRUE(finish(1));

    // One header request and one content request are expected. sub/a.bin.tmp must be gone after
    // the rename, and the last progress report gives 100,000 as both total and expected.
    EXPECT_EQ(outcomes["a"].code, 0) << outcomes["a"].text;
    EXPECT_EQ(readFile(dir.path() + "sub/a.bin"), body);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "sub/a.bin.tmp"));
    EXPECT_EQ(server.countRequests("HEAD", "/a.bin"), 1u);
    EXPECT_EQ(server.countRequests("GET", "/a.bin"), 1u);
    ASSERT_FALSE(progress["a"].empty());
    EXPECT_EQ(progress["a"].back(), std::make_pair(int64_t(100'000), int64_t(100'000)));
    EXPECT_FALSE(offMainThread);
}

// The tick runs every 0.1 s: it reports a transfer's progress at most once
// and the files that finished since the tick before; frames that add up to
// less report nothing.
TEST_F(DownloaderTest, ReportsComeAtTheTickEveryTenthOfASecond)
{
    const std::string body = pattern(100'000);
    server.setFile("/a.bin", body);
    // The server sends 40,000 bytes of a, then holds the connection until releaseHeld().
    HttpTestServer::Behaviour pausing;
    pausing.pauseAfter = 40'000;
    server.setBehaviour("/a.bin", pausing);
    server.setFile("/b.bin", "b");
    // One transfer at a time: b's first request shows that a has finished.
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 1;
    Downloader oneAtATime(hints);
    // Twice 0.05f is 0.1f exactly: a tick every second frame.
    constexpr float kFrame = 0.05f;
    // Simulated time in seconds: the sum of every frame's dt, which the callbacks read to stamp
    // their reports.
    double now = 0;
    std::vector<std::pair<double, int64_t>> progressOfA;
    double finishedAt = -1;
    oneAtATime.onTaskProgress = [&](const DownloadTask& task, int64_t, int64_t total, int64_t) {
        if (task.identifier == "a")
            progressOfA.emplace_back(now, total);
    };
    oneAtATime.onFileTaskSuccess = [&](const DownloadTask& task) {
        if (task.identifier == "a")
            finishedAt = now;
    };
    const auto frame = [&](float dt) {
        now += dt;
        scheduler->update(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    oneAtATime.createDownloadFileTask(server.url("/a.bin"), dir.path() + "a.bin", "a");
    oneAtATime.createDownloadFileTask(server.url("/b.bin"), dir.path() + "b.bin", "b");
    // Released only once the server waits: a release that comes before it
    // would leave it waiting for the next one.
    ASSERT_TRUE(waitFor(
        [&] { return !progressOfA.empty() && progressOfA.back().second == 40'000 && server.heldCount() == 1; },
        [&] { frame(kFrame); }));

    // New requests are held from here on, so b's header request is counted but not answered, and b
    // cannot report while a is checked. Then a's paused transfer is let go.
    server.setHold(true);
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return server.countRequests("HEAD", "/b.bin") == 1; }, [&] { frame(0.0f); }));
    // A zero-second frame updates the scheduler without bringing a tick closer, so a's finish must
    // not be reported yet.
    frame(0.0f);
    EXPECT_LT(finishedAt, 0) << "reported without a tick";
    const double doneAt = now;
    ASSERT_TRUE(waitFor([&] { return finishedAt >= 0; }, [&] { frame(kFrame); }));
    // doneAt is the first time a's transfer is known to have ended, as b's request showed. The
    // report may lag by at most one tick, with 1e-6 of slack for rounding.
    EXPECT_LE(finishedAt - doneAt, 0.1 + 1e-6);
    EXPECT_EQ(readFile(dir.path() + "a.bin"), body);
    ASSERT_EQ(progressOfA.back().second, 100'000);
    for (size_t i = 1; i < progressOfA.size(); ++i)
        EXPECT_GE(progressOfA[i].first - progressOfA[i - 1].first, 0.1 - 1e-6) << i;
    // Lets b's held request go before the test ends.
    server.setHold(false);
}

TEST_F(DownloaderTest, LeftoverTemporaryFileOfTheAnnouncedLengthIsInstalledWithoutContentRequest)
{
    const std::string body = pattern(5000);
    server.setFile("/done.bin", body);
    // A leftover .tmp of exactly the length the header request announces counts as complete: it is
    // renamed into place and no GET is sent.
    dir.write("done.bin.tmp", body);
    fetch("/done.bin", "done.bin", "done");
    ASSERT_TRUE(finish(1));

    EXPECT_EQ(outcomes["done"].code, 0);
    EXPECT_EQ(readFile(dir.path() + "done.bin"), body);
    EXPECT_EQ(server.countRequests("HEAD"), 1u);
    EXPECT_EQ(server.countRequests("GET"), 0u);
}

TEST_F(DownloaderTest, PartialTemporaryFileIsContinuedFromItsEndWhereTheServerTakesRanges)
{
    const std::string body = pattern(50'000);
    server.setFile("/part.bin", body);
    // 20,000 of the 50,000 bytes are left over, so the content request asks for the rest with
    // bytes=20000- and gets 206. requests[0] is the header request.
    dir.write("part.bin.tmp", body.substr(0, 20'000));
    fetch("/part.bin", "part.bin", "part");
    ASSERT_TRUE(finish(1));

    EXPECT_EQ(outcomes["part"].code, 0) << outcomes["part"].text;
    EXPECT_EQ(readFile(dir.path() + "part.bin"), body);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].range, "bytes=20000-");
    EXPECT_EQ(requests[1].status, 206);
    // Progress counts the part that was already there.
    ASSERT_FALSE(progress["part"].empty());
    EXPECT_GT(progress["part"].front().first, 20'000);
    EXPECT_EQ(progress["part"].back(), std::make_pair(int64_t(50'000), int64_t(50'000)));
}

TEST_F(DownloaderTest, LeftoverTemporaryFileEndsByteEqualWhateverTheServerSaysOfRanges)
{
    const std::string body = pattern(30'000);
    const std::string stale = "stale bytes of an older file";
    HttpTestServer::Behaviour noRanges;
    noRanges.acceptRanges.clear();
    HttpTestServer::Behaviour rangesNone;
    rangesNone.acceptRanges = "accept-ranges: none";
    HttpTestServer::Behaviour wholeFileForRange;
    // Each behaviour changes one thing the server says or does about ranges. honourRanges = false
    // makes it answer a Range request with the whole file.
    wholeFileForRange.honourRanges = false;
    HttpTestServer::Behaviour lowerCaseField;
    lowerCaseField.acceptRanges = "accept-ranges: BYTES";
    struct Case {
        const char* name;
        HttpTestServer::Behaviour behaviour;
        std::string leftover;
        std::vector<std::string> getRanges; // the Range of each GET, in order
    };
    // Every case must end with a target equal to body, and "" in getRanges stands for a GET
    // without Range. The stale leftover is 28 bytes, so the 200-to-a-range case first asks for
    // bytes=28- and, on the whole-file answer, sends a second GET from the start. A capitalised
    // BYTES still lets the lower-case-field case resume at 10,000.
    const std::vector<Case> cases = {
        {"no-accept-ranges", noRanges, stale, {""}},
        {"ranges-none", rangesNone, stale, {""}},
        // Answered with the whole file: fetched again from the start.
        {"200-to-a-range", wholeFileForRange, stale, {"bytes=" + std::to_string(stale.size()) + "-", ""}},
        // Longer than the file: left from another one.
        {"longer-leftover", HttpTestServer::Behaviour{}, pattern(40'000, 3), {""}},
        {"lower-case-field", lowerCaseField, body.substr(0, 10'000), {"bytes=10000-"}},
    };
    // Each case has its own path, target and leftover, so all five run together and are told apart
    // by path afterwards.
    for (const Case& c : cases) {
        const std::string path = std::string("/") + c.name;
        server.setFile(path, body);
        server.setBehaviour(path, c.behaviour);
        dir.write(std::string(c.name) + ".tmp", c.leftover);
        fetch(path, c.name, c.name);
    }
    ASSERT_TRUE(finish(cases.size()));
    const auto requests = server.requests();
    for (const Case& c : cases) {
        EXPECT_EQ(outcomes[c.name].code, 0) << c.name << ": " << outcomes[c.name].text;
        EXPECT_EQ(readFile(dir.path() + c.name), body) << c.name;
        std::vector<std::string> ranges;
        // Collects the Range of each GET to this case's path, in the order server.requests() lists
        // them.
        for (const auto& request : requests) {
            if (request.method == "GET" && request.path == std::string("/") + c.name)
                ranges.push_back(request.range);
        }
        EXPECT_EQ(ranges, c.getRanges) << c.name;
    }
}

TEST_F(DownloaderTest, ExistingTargetIsReplaced)
{
    const std::string body = pattern(1000);
    server.setFile("/t.bin", body);
    dir.write("t.bin", "old content");
    fetch("/t.bin", "t.bin", "t");
    ASSERT_TRUE(finish(1));
    EXPECT_EQ(outcomes["t"].code, 0);
    EXPECT_EQ(readFile(dir.path() + "t.bin"), body);
}

TEST_F(DownloaderTest, SecondTaskForOnePathFailsAtOnce)
{
    server.setFile("/same.bin", pattern(10));
    // Both tasks would write the same .tmp file. The second fails at once with an error naming
    // that file, and only one header request reaches the server.
    fetch("/same.bin", "same.bin", "first");
    fetch("/same.bin", "same.bin", "second");
    ASSERT_TRUE(finish(2));
    EXPECT_EQ(outcomes["first"].code, 0);
    EXPECT_EQ(outcomes["second"].code, DownloadTask::ERROR_FILE_OP_FAILED);
    EXPECT_EQ(outcomes["second"].text,
              "More than one download file task write to same file:" + dir.path() + "same.bin.tmp");
    EXPECT_EQ(server.countRequests("HEAD"), 1u);
}

TEST_F(DownloaderTest, ReportsFailuresWithTheirCodesAndTexts)
{
    HttpTestServer::Behaviour notFound;
    notFound.status = 404;
    HttpTestServer::Behaviour noContent;
    noContent.status = 204;
    server.setBehaviour("/missing", notFound);
    server.setBehaviour("/empty", noContent);
    // A plain file named blocked stands where the no-folder task needs a folder.
    dir.write("blocked", "a file where a folder should be");

    fetch("/missing", "missing", "missing");
    fetch("/empty", "empty", "empty");
    fetch("/x", "blocked/x", "no-folder");
    downloader->createDownloadFileTask("", dir.path() + "y", "no-url");
    ASSERT_TRUE(finish(4));

    EXPECT_EQ(outcomes["missing"].code, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(outcomes["missing"].internal, 22); // CURLE_HTTP_RETURNED_ERROR
    EXPECT_EQ(outcomes["missing"].text, "HTTP response code said error");
    // The 404 fails the header request, so no GET follows.
    EXPECT_EQ(server.countRequests("GET", "/missing"), 0u);

    // A 204 answer is an error for the header step. The test expects one GET to reach the server
    // and no target file to be written.
    EXPECT_EQ(outcomes["empty"].code, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(outcomes["empty"].internal, 0);
    EXPECT_EQ(outcomes["empty"].text, "When crequest url(" + server.url("/empty")
                                          + ") header info, return unexcept http response code(204)");
    EXPECT_EQ(server.countRequests("GET", "/empty"), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "empty"));

    // Making the folder fails because blocked is a file. The message names the folder with a
    // trailing slash.
    EXPECT_EQ(outcomes["no-folder"].code, DownloadTask::ERROR_FILE_OP_FAILED);
    EXPECT_EQ(outcomes["no-folder"].text, "Can't create dir:" + dir.path() + "blocked/");

    EXPECT_EQ(outcomes["no-url"].code, DownloadTask::ERROR_INVALID_PARAMS);
    EXPECT_EQ(outcomes["no-url"].text, "URL or storage path is empty.");
    EXPECT_FALSE(offMainThread);
}

// A zero byte would cut the name that fopen or curl sees short of the one
// given; an https-only downloader takes nothing else, not even redirected.
TEST_F(DownloaderTest, RefusesControlCharactersAndForHttpsOnlyEverythingElse)
{
    const std::string zero("a\0b", 3);
    downloader->createDownloadFileTask(server.url("/x") + zero, dir.path() + "zero-url", "zero-url");
    downloader->createDownloadFileTask(server.url("/x"), dir.path() + "../zero" + zero, "zero-path");
    // A CR LF pair in the URL is refused with the same text as a zero byte.
    downloader->createDownloadFileTask(server.url("/x\r\nHost: elsewhere"), dir.path() + "line", "line");

    HttpsTestServer secure;
    ASSERT_TRUE(secure.ok());
    secure.setFile("/x", "over tls");
    HttpTestServer::Behaviour moved;
    moved.redirectTo = "/x";
    secure.setBehaviour("/moved", moved);
    // The CA file is set only while httpsOnly is built and is reset at once. The secure download
    // below still succeeds, so the downloader keeps the setting in force at construction, and the
    // reset leaves the default for later code.
    Downloader::setSSLVerification(HttpsTestServer::certificateFile());
    DownloaderHints hints;
    hints.httpsOnly = true;
    Downloader httpsOnly(hints);
    Downloader::setSSLVerification("");
    // httpsOnly reports into the same outcomes map through copies of the fixture's callbacks, so
    // finish(6) counts all six tasks.
    httpsOnly.onFileTaskSuccess = downloader->onFileTaskSuccess;
    httpsOnly.onTaskError = downloader->onTaskError;
    // plain asks the TLS server over plain http and is refused outright. moved starts over https,
    // but its redirect is stopped inside the transfer, as the internal code below shows.
    httpsOnly.createDownloadFileTask(secure.plainUrl("/x"), dir.path() + "plain", "plain");
    httpsOnly.createDownloadFileTask(secure.url("/moved"), dir.path() + "moved", "moved");
    httpsOnly.createDownloadFileTask(secure.url("/x"), dir.path() + "secure", "secure");
    ASSERT_TRUE(finish(6));

    for (const char* id : {"zero-url", "zero-path", "line"}) {
        EXPECT_EQ(outcomes[id].code, DownloadTask::ERROR_INVALID_PARAMS) << id;
        EXPECT_EQ(outcomes[id].text, "URL or storage path holds a control character.") << id;
    }
    EXPECT_EQ(outcomes["plain"].code, DownloadTask::ERROR_INVALID_PARAMS);
    EXPECT_EQ(outcomes["plain"].text, "Refused a download that is not over https.");
    EXPECT_EQ(outcomes["moved"].code, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(outcomes["moved"].internal, 1); // CURLE_UNSUPPORTED_PROTOCOL
    EXPECT_EQ(outcomes["secure"].code, 0);
    EXPECT_EQ(readFile(dir.path() + "secure"), "over tls");
    // None of the refused tasks reached the plain server, and the TLS server saw a single GET,
    // from secure.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(secure.countRequests("GET", "/x"), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "plain"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "moved"));
}

// Tasks of one frame look their folder up once; a later frame looks again,
// so a folder removed meanwhile is made anew.
TEST_F(DownloaderTest, FolderRemovedAfterAFrameIsMadeAgainForTheNextTask)
{
    server.setFile("/f", "body");
    fetch("/f", "sub/first", "first");
    fetch("/f", "sub/second", "second");
    ASSERT_TRUE(finish(2));
    std::filesystem::remove_all(dir.path() + "sub");
    // Starts a new frame before third is created, so third cannot reuse the earlier look-up of
    // sub.
    pump();

    fetch("/f", "sub/third", "third");
    ASSERT_TRUE(finish(3));
    for (const char* id : {"first", "second", "third"})
        EXPECT_EQ(outcomes[id].code, 0) << id << ": " << outcomes[id].text;
    EXPECT_EQ(readFile(dir.path() + "sub/third"), "body");
}

TEST_F(DownloaderTest, FolderInTheWayOfTheTargetFailsTheInstallAndKeepsTheFolder)
{
    server.setFile("/f", "body");
    // target is a non-empty folder, so renaming target.tmp onto it fails and the folder keeps its
    // contents.
    std::filesystem::create_directories(dir.path() + "target/inner");
    fetch("/f", "target", "f");
    ASSERT_TRUE(finish(1));
    EXPECT_EQ(outcomes["f"].code, DownloadTask::ERROR_FILE_OP_FAILED);
    EXPECT_EQ(outcomes["f"].text,
              "Can't renamefile from: " + dir.path() + "target.tmp to: " + dir.path() + "target");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "target/inner"));
}

TEST_F(DownloaderTest, FollowsTwoRedirectsButNotThree)
{
    const std::string body = pattern(700);
    server.setFile("/end", body);
    for (const char* hop : {"/r1", "/r2", "/r3"}) {
        HttpTestServer::Behaviour redirect;
        // Chains /r3 to /r2 to /r1 to /end. Fetching /r2 takes two hops and /r3 takes three.
        redirect.redirectTo = hop == std::string("/r1") ? "/end" : hop == std::string("/r2") ? "/r1" : "/r2";
        server.setBehaviour(hop, redirect);
    }
    fetch("/r2", "two", "two");
    fetch("/r3", "three", "three");
    ASSERT_TRUE(finish(2));
    EXPECT_EQ(outcomes["two"].code, 0) << outcomes["two"].text;
    EXPECT_EQ(readFile(dir.path() + "two"), body);
    EXPECT_EQ(outcomes["three"].code, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(outcomes["three"].internal, 47); // CURLE_TOO_MANY_REDIRECTS
}

TEST_F(DownloaderTest, RunsAtMostSixTransfersAtATime)
{
    for (int i = 0; i < 7; ++i)
        server.setFile("/f" + std::to_string(i), pattern(2000, i + 1));
    // With requests held, six reach the server at once and the seventh waits in the downloader
    // until one finishes. Seeds i + 1 give each file different bytes.
    server.setHold(true);
    for (int i = 0; i < 7; ++i)
        fetch("/f" + std::to_string(i), "f" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 6; }, [&] { pump(); }));
    // Checked while six are held. After release, the peak must still stay at six requests and six
    // connections or fewer.
    EXPECT_EQ(server.maxConcurrentRequests(), 6);
    server.setHold(false);
    ASSERT_TRUE(finish(7));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(outcomes[std::to_string(i)].code, 0) << i;
    EXPECT_LE(server.maxConcurrentRequests(), 6);
    EXPECT_LE(server.maxConcurrentConnections(), 6);
}

TEST_F(DownloaderTest, TwoThousandQueuedFilesAllArrive)
{
    constexpr int kFiles = 2000;
    // 2000 tasks queued in one frame must all complete with their own contents, through at most
    // six connections, with every report on the test's thread.
    for (int i = 0; i < kFiles; ++i)
        server.setFile("/many/" + std::to_string(i), "file " + std::to_string(i));
    for (int i = 0; i < kFiles; ++i)
        fetch("/many/" + std::to_string(i), "many/" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(finish(kFiles));
    int failed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string id = std::to_string(i);
        if (outcomes[id].code != 0 || readFile(dir.path() + "many/" + id) != "file " + id)
            ++failed;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_LE(server.maxConcurrentConnections(), 6);
    EXPECT_FALSE(offMainThread);
}

TEST_F(DownloaderTest, TaskCreatedFromACallbackIsServed)
{
    server.setFile("/one", "1");
    server.setFile("/two", "2");
    // Replaces the fixture's callback and starts the second task from inside the first task's
    // report. It records both outcomes itself, so finish(2) waits for two.
    downloader->onFileTaskSuccess = [this](const DownloadTask& task) {
        outcomes[task.identifier] = Outcome{};
        if (task.identifier == "one")
            fetch("/two", "two", "two");
    };
    fetch("/one", "one", "one");
    ASSERT_TRUE(finish(2));
    EXPECT_EQ(readFile(dir.path() + "two"), "2");
}

TEST_F(DownloaderTest, DestroyingTheDownloaderStopsItsTransfersWithoutReports)
{
    server.setFile("/slow", pattern(100));
    server.setHold(true);
    fetch("/slow", "slow", "slow");
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }, [&] { pump(); }));
    // Destroys the downloader while the server holds its only request. After release, five more
    // updates give any late report a chance to show, and none may.
    downloader.reset();
    server.setHold(false);
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "slow"));
}

TEST_F(DownloaderTest, DownloaderDestroyedByItsOwnCallbackReportsNothingMore)
{
    server.setFile("/a", "a");
    server.setFile("/b", "b");
    int reports = 0;
    downloader->onFileTaskSuccess = [&](const DownloadTask&) {
        ++reports;
        // Resets the unique_ptr that owns the downloader whose callback is running. b's report,
        // pending or still to come, must not be delivered.
        downloader.reset();
    };
    fetch("/a", "a", "a");
    fetch("/b", "b", "b");
    ASSERT_TRUE(waitFor([&] { return reports > 0; }, [&] { pump(); }));
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(reports, 1);
}
