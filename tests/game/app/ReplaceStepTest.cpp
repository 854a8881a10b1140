#include "tests/support/RunProgram.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

using Clock = std::chrono::steady_clock;
// Generous: only a hung program runs into it.
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The built client under a name of the test's choosing, in a folder of its
// own, run without a display and with its settings in the folder. What it
// starts in a session of its own becomes the test's child when it ends, so
// the test can wait for it, or see that there is none.
class ReplaceStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = readFile(KORVANT_CLIENT_PATH);
        ASSERT_FALSE(client.empty());
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

    // The exit status of the program the run started, -1 when it has not
    // ended in time.
    static int waitForStartedProgram()
    {
        const auto deadline = Clock::now() + engine::testing::scaled(kDeadline);
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid > 0)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (pid < 0)
                return -1;
            std::this_thread::sleep_for(kPollStep);
        }
        return -1;
    }

    // True when the run left no process behind.
    static bool startedNothing()
    {
        int status = 0;
        return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    std::string install(const std::string& name, const std::string& bytes) const
    {
        const std::string path = dir.write(name, bytes);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Runs the program to its end; its output (and that of whatever it
    // starts) goes to output.txt. The exit status, or -1.
    int run(const std::string& program, const std::vector<std::string>& arguments) const
    {
        return engine::testing::runProgram(program, arguments, dir.path(), dir.path() + "output.txt",
                                         {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME="},
                                         {"XDG_DATA_HOME=" + dir.path() + "data"});
    }

    std::string output() const { return readFile(dir.path() + "output.txt"); }

    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + name); }

    TempDir dir;
    std::string client;
};

} // namespace

TEST_F(ReplaceStep, TheUpdateCopyReplacesTheGameWithItsBytesAndStartsIt)
{
    install("korvant", "an older client");
    const std::string copy = install("korvantUpdate", client);

    EXPECT_EQ(run(copy, {"replace"}), 0);
    EXPECT_FALSE(exists("korvantUpdate"));
    EXPECT_TRUE(readFile(dir.path() + "korvant") == client);
    // The started client has no display either: it says so and ends with 1.
    EXPECT_EQ(waitForStartedProgram(), 1);
    EXPECT_NE(output().find("glview fail"), std::string::npos) << output();
    EXPECT_FALSE(exists("data/korvant/UserDefault.xml"));
    EXPECT_FALSE(exists("data/korvantUpdate/UserDefault.xml"));
}

TEST_F(ReplaceStep, TheGameItselfMovesAndStartsNothingAndOpensNoWindow)
{
    const std::string game = install("korvant", client);

    EXPECT_EQ(run(game, {"replace"}), 0);
    EXPECT_TRUE(startedNothing());
    EXPECT_TRUE(readFile(game) == client);
    EXPECT_EQ(output().find("glview"), std::string::npos) << output();
    EXPECT_FALSE(exists("data/korvant/UserDefault.xml"));
}

TEST_F(ReplaceStep, OnlyTheWholeArgumentCounts)
{
    install("korvant", "an older client");
    const std::string copy = install("korvantUpdate", client);

    // An ordinary start, which finds no display.
    EXPECT_EQ(run(copy, {"/tmp/replace/x"}), 1);
    EXPECT_TRUE(startedNothing());
    EXPECT_TRUE(exists("korvantUpdate"));
    EXPECT_EQ(readFile(dir.path() + "korvant"), "an older client");
    EXPECT_NE(output().find("glview fail"), std::string::npos) << output();
    EXPECT_FALSE(exists("data/korvantUpdate/UserDefault.xml"));
}
