#include "game/base/Md5.h"
#include "tests/game/app/ClientProcess.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using engine::testing::FixtureManifest;
using engine::testing::readFile;
using game::testing::ClientProcess;

namespace {

std::string md5Of(const std::string& bytes)
{
    return Md5HexString(bytes.data(), bytes.size());
}

// Whatever the programs under test leave behind in a session of their own
// becomes the test's child when its parent ends, so the test can find it.
class AdoptOrphans {
public:
    AdoptOrphans() { _ok = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
    ~AdoptOrphans()
    {
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    bool ok() const { return _ok; }

private:
    bool _ok = false;
};

} // namespace

// The built client runs as T/korvant with its update root in T/data; the
// update server publishes a version whose "Korvant.exe" is the client plus
// one byte.
TEST(SelfUpdate, TheDownloadedClientReplacesTheRunningOneAndStartsAgainCurrent)
{
    if (!game::testing::HasDisplay()) {
        if (engine::testing::GLTestContext::required())
            FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    AdoptOrphans orphans;
    ASSERT_TRUE(orphans.ok());
    engine::testing::HttpsTestServer server;
    ASSERT_TRUE(server.ok());
    engine::testing::TempDir dir;
    // On every way out of the test, an early failure among them: the copy
    // and the game it starts run in sessions of their own, out of reach of
    // the ClientProcess objects.
    struct EndPrograms {
        std::string folder;
        ~EndPrograms() { game::testing::EndChildrenStartedFrom(folder); }
    } endPrograms{dir.path()};

    const std::string client = readFile(KORVANT_CLIENT_PATH);
    ASSERT_FALSE(client.empty());
    const std::string game = dir.write("korvant", client);
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    const std::string newer = client + '\n';

    FixtureManifest installed;
    installed.version = "1";
    installed.packageUrl = server.url("/pkg/");
    installed.remoteManifestUrl = server.url("/pkg/project.manifest");
    dir.write("data/korvant/game/project.manifest", engine::testing::manifestJson(installed, md5Of));
    // The sample resources in the update root, as an installed game has
    // them: the second run loads and stays until it is closed, instead of
    // ending by itself before the test may find it.
    for (const auto& entry : std::filesystem::directory_iterator(KORVANT_RESOURCES))
        std::filesystem::create_symlink(entry.path(), dir.path() + "data/korvant/game/" + entry.path().filename().string());
    FixtureManifest published = installed;
    published.version = "2";
    published.assets["Korvant.exe"] = {newer};
    server.setFile("/pkg/project.manifest", engine::testing::manifestJson(published, md5Of));
    server.setFile("/pkg/Korvant.exe", newer);

    const std::string output = dir.path() + "output.txt";
    ClientProcess first;
    ASSERT_TRUE(first.start(game, {}, ClientProcess::environment({"XDG_DATA_HOME=" + dir.path() + "data",
                                                                      "SSL_CERT_FILE=" + server.certificateFile()}),
                            dir.path(), output));
    // It updates, writes and starts the copy, and ends by itself.
    ASSERT_EQ(first.waitForExit(), 0) << readFile(output);

    // The copy moves itself over the game and starts it: the game's second
    // run, which finds the published version installed and itself current.
    const pid_t second = game::testing::WaitForChildRunning(game);
    ASSERT_GT(second, 0) << readFile(output);
    ClientProcess again;
    again.adopt(second);
    ASSERT_TRUE(again.waitForWindow()) << readFile(output);
    EXPECT_TRUE(engine::testing::waitFor(
        [&] { return server.countRequests("GET", "/pkg/project.manifest") == 2; },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, game::testing::kProgramDeadline));
    again.requestClose();
    EXPECT_EQ(again.waitForExit(), 0) << readFile(output);
    EXPECT_EQ(readFile(output).find("Client load"), std::string::npos) << readFile(output);

    EXPECT_TRUE(readFile(game) == newer);
    struct stat info {};
    ASSERT_EQ(stat(game.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "korvantUpdate"));
    EXPECT_EQ(server.countRequests("GET", "/pkg/Korvant.exe"), 1u);
}
