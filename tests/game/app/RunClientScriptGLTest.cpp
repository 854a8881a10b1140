#include "tests/game/app/ClientProcess.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: its macros (None, Success, ...) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using game::testing::ClientProcess;

namespace {

using engine::testing::readFile;

// Generous: only a program that does not end runs into it.
constexpr auto kLongWait = std::chrono::seconds(60);

bool WaitUntil(const std::function<bool()>& done)
{
    return engine::testing::waitPolling(done, kLongWait);
}

// Gone, or ended and waiting to be reaped (by this process, which takes in
// the orphans while the test runs).
bool Ended(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
        return true;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// A variable of a process's environment; empty when it has none.
std::string EnvironmentOf(pid_t pid, const std::string& name)
{
    std::istringstream variables(readFile("/proc/" + std::to_string(pid) + "/environ"));
    for (std::string variable; std::getline(variables, variable, '\0');) {
        if (variable.rfind(name + "=", 0) == 0)
            return variable.substr(name.size() + 1);
    }
    return {};
}

// The windows of the process shown on the display, for a client with the
// authority file; -1 when the X server refuses the connection. Counting
// only the process's own windows tells its display from any other.
int ShownWindowsOf(const std::string& display, const std::string& authority, pid_t owner)
{
    const char* before = std::getenv("XAUTHORITY");
    const std::string kept = before ? before : "";
    setenv("XAUTHORITY", authority.c_str(), 1);
    Display* x11 = XOpenDisplay(display.c_str());
    if (before)
        setenv("XAUTHORITY", kept.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
    if (!x11)
        return -1;
    const Atom pidAtom = XInternAtom(x11, "_NET_WM_PID", False);
    int shown = 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x11, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x11, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data)
                    == Success
                && data) {
                if (format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(owner))
                    ++shown;
                XFree(data);
            }
        }
        XFree(children);
    }
    XCloseDisplay(x11);
    return shown;
}

// The display an X server listens on (":<number>"), found through its
// sockets; empty while it has none.
std::string ListeningDisplay(pid_t server)
{
    std::set<std::string> inodes;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(server) + "/fd", ignored)) {
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    // Num RefCount Protocol Flags Type St Inode Path; a socket that takes
    // connections has the flag 00010000.
    std::istringstream table(readFile("/proc/net/unix"));
    const std::string socketFolder = "/tmp/.X11-unix/X";
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string skipped;
        std::string flags;
        std::string inode;
        std::string path;
        fields >> skipped >> skipped >> skipped >> flags >> skipped >> skipped >> inode >> path;
        const size_t at = path.find(socketFolder);
        if (inodes.count(inode) && flags == "00010000" && at != std::string::npos)
            return ":" + path.substr(at + socketFolder.size());
    }
    return {};
}

// The file an X server takes its cookies from, as its -auth names it,
// through the server's own descriptor when it names one.
fs::path AuthorityFileOf(pid_t server)
{
    std::istringstream arguments(readFile("/proc/" + std::to_string(server) + "/cmdline"));
    std::string previous;
    for (std::string argument; std::getline(arguments, argument, '\0'); previous = argument) {
        if (previous != "-auth")
            continue;
        const std::string own = "/proc/self/";
        if (argument.rfind(own, 0) != 0)
            return argument;
        std::error_code ignored;
        std::string target =
            fs::read_symlink("/proc/" + std::to_string(server) + "/" + argument.substr(own.size()), ignored).string();
        const std::string deleted = " (deleted)";
        if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            target.resize(target.size() - deleted.size());
        return target;
    }
    return {};
}

// Every path below the folder: a file's bytes, a folder's "/", a link's
// target (not followed).
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "/";
        else
            entries[name] = readFile(entry.path());
    }
    return entries;
}

// Whether the process holds a descriptor of the folder, as the script's
// lock on the run folder is held.
bool HoldsFolder(pid_t pid, const fs::path& folder)
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        if (fs::read_symlink(entry.path(), ignored) == folder)
            return true;
    }
    return false;
}

// Which file the path names now (0 when none).
ino_t Inode(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The port of the sample server's record ("listening 127.0.0.1:<port>"),
// and of the client's configuration; empty when there is none.
std::string ListeningPort(const std::string& record)
{
    const std::string prefix = "listening 127.0.0.1:";
    const size_t at = record.find(prefix);
    return at == std::string::npos ? std::string()
                                   : record.substr(at + prefix.size(), record.find('\n', at) - at - prefix.size());
}
std::string ConfiguredPort(const std::string& configuration)
{
    const std::string prefix = "<Port Value=\"";
    const size_t at = configuration.find(prefix);
    return at == std::string::npos ? std::string()
                                   : configuration.substr(at + prefix.size(),
                                                          configuration.find('"', at + prefix.size()) - at - prefix.size());
}

// scripts/run-client.sh with the test build in a run folder of the test's,
// on the test's display: it starts the sample server and the client, each
// a child of its own.
class RunClientScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!game::testing::HasDisplay()) {
            if (engine::testing::GLTestContext::required())
                FAIL() << "no display";
            GTEST_SKIP() << "no display";
        }
        // The children the script leaves behind come to this process.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        for (const char* folder : {"run", "data", "home/.config", "outside"})
            fs::create_directories(root() / folder);
    }
    void TearDown() override
    {
        // What a failed case left running.
        for (pid_t pid : {client, server, xvfb}) {
            if (pid > 0 && !Ended(pid)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    fs::path root() const { return working.path(); }
    fs::path run() const { return root() / "run"; }

    // Starts the script with the client arguments, the variables given in
    // place of the test's, its output going to the file in the test's
    // folder.
    // A library given is preloaded ahead of the test's.
    std::unique_ptr<ClientProcess> launch(const std::string& output, const std::vector<std::string>& overrides = {},
                                          const std::vector<std::string>& clientArguments = {},
                                          const std::string& preload = {})
    {
        // The script's own temporary folder, which a killed script leaves
        // behind, goes with the test's.
        std::vector<std::string> variables = {
            "KORVANT_RUN_FOLDER=" + run().string(),
            "XDG_DATA_HOME=" + (root() / "data").string(),
            "XDG_CONFIG_HOME=" + (root() / "home/.config").string(),
            "HOME=" + (root() / "home").string(),
            "TMPDIR=" + root().string(),
        };
        variables.insert(variables.end(), overrides.begin(), overrides.end());
        std::vector<std::string> arguments = {KORVANT_SOURCE_DIR "/scripts/run-client.sh", KORVANT_BUILD_DIR};
        arguments.insert(arguments.end(), clientArguments.begin(), clientArguments.end());
        std::vector<std::string> environment = ClientProcess::environment(variables);
        if (!preload.empty()) {
            const auto found = std::find_if(environment.begin(), environment.end(),
                                            [](const std::string& variable) { return variable.rfind("LD_PRELOAD=", 0) == 0; });
            if (found == environment.end())
                environment.push_back("LD_PRELOAD=" + preload);
            else
                found->insert(std::strlen("LD_PRELOAD="), preload + ":");
        }
        auto started = std::make_unique<ClientProcess>();
        if (!started->start("/bin/bash", arguments, environment, KORVANT_SOURCE_DIR, (root() / output).string()))
            return nullptr;
        return started;
    }

    // Starts the script, with the variables given in place of the test's,
    // and waits for its server and its client.
    void start(const std::vector<std::string>& overrides = {})
    {
        script = launch("script.txt", overrides);
        ASSERT_TRUE(script);
        waitForChildren();
    }
    void waitForChildren()
    {
        server = game::testing::WaitForChildRunning(KORVANT_SAMPLE_SERVER_PATH, script->pid());
        ASSERT_GT(server, 0) << readFile(root() / "script.txt");
        client = game::testing::WaitForChildRunning(KORVANT_CLIENT_PATH, script->pid());
        ASSERT_GT(client, 0) << readFile(root() / "script.txt");
    }

    // Ends the script politely and waits for its children.
    void stop()
    {
        kill(script->pid(), SIGTERM);
        script->waitForExit();
        EXPECT_TRUE(WaitUntil([&] { return Ended(client) && Ended(server); }));
    }

    engine::testing::TempDir working;
    std::unique_ptr<ClientProcess> script;
    pid_t server = -1;
    pid_t client = -1;
    pid_t xvfb = -1;
};

} // namespace

// However the script ends, its server and its client end with it; the
// server stops politely (its record ends in "stopped").
TEST_F(RunClientScript, TheServerAndTheClientEndWithTheScriptWhateverEndsIt)
{
    struct Case {
        const char* what;
        int signal;
    };
    for (const Case& test : {Case{"Ctrl-C", SIGINT}, Case{"terminated", SIGTERM}, Case{"hung up", SIGHUP},
                             Case{"killed", SIGKILL}}) {
        SCOPED_TRACE(test.what);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(WaitUntil([&] { return readFile(run() / "sample-server.log").find("listening") != std::string::npos; }));
        ASSERT_EQ(kill(script->pid(), test.signal), 0);
        EXPECT_TRUE(WaitUntil([&] { return Ended(client); })) << "the client still runs";
        EXPECT_TRUE(WaitUntil([&] { return Ended(server); })) << "the sample server still runs";
        if (test.signal != SIGKILL)
            EXPECT_EQ(script->waitForExit(), 128 + test.signal) << readFile(root() / "script.txt");
        else
            script->waitForExit();
        const std::string record = readFile(run() / "sample-server.log");
        EXPECT_EQ(record.substr(record.rfind('\n', record.size() - 2) + 1), "stopped\n") << record;
        TearDown();
        SetUp();
    }
}

// A link put in the run folder in place of a file or a folder the script
// writes, or of one on its way there, is replaced, never followed: what it
// points to is left as it was, the client's configuration written in the
// run folder. The client with "replace" under its own name starts and ends
// at once.
TEST_F(RunClientScript, ALinkInTheRunFolderIsReplacedNeverFollowed)
{
    struct Case {
        const char* planted;
        // Below outside/; "absent" is not there.
        const char* target;
    };
    for (const Case& test : {Case{"sample-server.log", "victim.txt"},
                             Case{"game/platforms/user/ClientConfig.xml", "victim.txt"},
                             Case{"game/platforms", "platforms"}, Case{"game/platforms/user", "platforms/user"},
                             Case{"game", "game"}, Case{".skip-update", "absent"}}) {
        SCOPED_TRACE(test.planted);
        const fs::path outside = root() / "outside";
        fs::remove_all(outside);
        fs::remove_all(run());
        fs::create_directories(outside / "platforms/user");
        fs::create_directories(outside / "game");
        std::ofstream(outside / "victim.txt") << "keep me";
        std::ofstream(outside / "platforms/user/ClientConfig.xml") << "keep me";
        const std::map<std::string, std::string> before = Snapshot(outside);
        fs::create_directories((run() / test.planted).parent_path());
        fs::create_symlink(outside / test.target, run() / test.planted);

        std::unique_ptr<ClientProcess> started = launch("script.txt", {}, {"replace"});
        ASSERT_TRUE(started);
        EXPECT_EQ(started->waitForExit(), 0) << readFile(root() / "script.txt");
        EXPECT_EQ(Snapshot(outside), before);
        EXPECT_FALSE(fs::is_symlink(run() / test.planted));
        EXPECT_EQ(ConfiguredPort(readFile(run() / "game/platforms/user/ClientConfig.xml")),
                  ListeningPort(readFile(run() / "sample-server.log")));
    }
}

// A second copy of the script on a run folder in use says so and ends,
// touching nothing there, whether it starts with the first one or once the
// first one runs; the one that runs goes on with its server and client.
TEST_F(RunClientScript, ASecondCopyOnARunFolderInUseRefusesAndTouchesNothing)
{
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "started together" : "started once the first runs");
        std::unique_ptr<ClientProcess> first = launch("first.txt");
        ASSERT_TRUE(first);
        std::map<std::string, ino_t> files;
        std::string record;
        if (!together) {
            script = std::move(first);
            ASSERT_NO_FATAL_FAILURE(waitForChildren());
            ASSERT_TRUE(WaitUntil([&] { return !ListeningPort(readFile(run() / "sample-server.log")).empty(); }));
            for (const char* file : {"sample-server.log", "game/platforms/user/ClientConfig.xml", ".skip-update"})
                files[file] = Inode(run() / file);
            record = readFile(run() / "sample-server.log");
        }
        std::unique_ptr<ClientProcess> second = launch("second.txt");
        ASSERT_TRUE(second);
        // Which of two started together refuses is the scheduler's choice.
        const auto refused = [&](const char* output) {
            return readFile(root() / output).find("in use") != std::string::npos;
        };
        ASSERT_TRUE(WaitUntil([&] { return refused("first.txt") || refused("second.txt"); }))
            << "first: " << readFile(root() / "first.txt") << "second: " << readFile(root() / "second.txt");
        std::unique_ptr<ClientProcess> refuser = std::move(second);
        if (together && refused("first.txt")) {
            script = std::move(refuser);
            refuser = std::move(first);
        } else if (together) {
            script = std::move(first);
        }
        EXPECT_EQ(refuser->waitForExit(), 1);
        if (together) {
            ASSERT_NO_FATAL_FAILURE(waitForChildren());
        }
        ASSERT_TRUE(WaitUntil([&] { return !ListeningPort(readFile(run() / "sample-server.log")).empty(); }));
        for (const auto& [file, inode] : files)
            EXPECT_EQ(Inode(run() / file), inode) << file;
        if (!together) {
            EXPECT_EQ(readFile(run() / "sample-server.log").rfind(record, 0), 0u) << readFile(run() / "sample-server.log");
        }
        EXPECT_EQ(ConfiguredPort(readFile(run() / "game/platforms/user/ClientConfig.xml")),
                  ListeningPort(readFile(run() / "sample-server.log")));
        EXPECT_FALSE(Ended(server)) << "the first one's server ended";
        EXPECT_FALSE(Ended(client)) << "the first one's client ended";
        stop();
        TearDown();
        SetUp();
    }
}

// The run folder's lock is the script's alone: neither the client nor the
// sample server holds a descriptor of the folder, so nothing they start (a
// browser the game opens, say) keeps the folder in use once the script
// ends.
TEST_F(RunClientScript, TheLockOnTheRunFolderIsTheScriptsAlone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const fs::path folder = fs::canonical(run());
    EXPECT_TRUE(HoldsFolder(script->pid(), folder));
    EXPECT_FALSE(HoldsFolder(client, folder));
    EXPECT_FALSE(HoldsFolder(server, folder));
    stop();
}

// The sample server's record may be made late, as on a loaded machine where
// the process that makes it runs last (the fixture preloaded holds back
// every opening that creates it): the script still finds the server's port
// there, runs the client and ends with its exit code.
TEST_F(RunClientScript, ARecordMadeLateStillGivesTheServersPort)
{
    constexpr auto kLate = std::chrono::seconds(2);
    const std::string late = std::to_string(engine::testing::scaled(kLate).count());
    std::unique_ptr<ClientProcess> started =
        launch("script.txt", {"KORVANT_SLOW_RECORD_MS=" + late}, {"replace"}, SLOW_RECORD_FIXTURE_PATH);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->waitForExit(), 0) << readFile(root() / "script.txt");
    const std::string record = readFile(run() / "sample-server.log");
    EXPECT_EQ(ConfiguredPort(readFile(run() / "game/platforms/user/ClientConfig.xml")), ListeningPort(record));
    EXPECT_EQ(record.substr(record.rfind('\n', record.size() - 2) + 1), "stopped\n") << record;
}

// Without a display the script gives the client an Xvfb of its own, which
// takes only clients that hold its cookie, as xvfb-run's does, even when its
// authority file is gone before its first client comes (an X server reads
// the file then, and lets every local client in when it cannot); the Xvfb
// ends with the script, killed or not.
TEST_F(RunClientScript, WithoutADisplayTheClientRunsOnAnXvfbThatEndsWithTheScript)
{
    script = launch("script.txt", {"DISPLAY="});
    ASSERT_TRUE(script);
    xvfb = game::testing::WaitForChildRunning("Xvfb", script->pid());
    ASSERT_GT(xvfb, 0) << readFile(root() / "script.txt");
    // The script held before it starts the client, so that the test's
    // client without a cookie is the server's first.
    ASSERT_EQ(kill(script->pid(), SIGSTOP), 0);
    std::string display;
    ASSERT_TRUE(WaitUntil([&] { return !(display = ListeningDisplay(xvfb)).empty(); }));
    const fs::path authorityFile = AuthorityFileOf(xvfb);
    ASSERT_FALSE(authorityFile.empty());
    fs::remove(authorityFile);
    EXPECT_EQ(ShownWindowsOf(display, (root() / "no-cookie").string(), 0), -1)
        << "the display takes anyone once its authority file is gone";
    ASSERT_EQ(kill(script->pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(waitForChildren());

    EXPECT_EQ(EnvironmentOf(client, "DISPLAY"), display);
    const std::string authority = EnvironmentOf(client, "XAUTHORITY");
    EXPECT_TRUE(WaitUntil([&] { return ShownWindowsOf(display, authority, client) > 0; })) << "no window of the client";
    EXPECT_EQ(ShownWindowsOf(display, (root() / "no-cookie").string(), client), -1) << "the display takes anyone";
    EXPECT_FALSE(HoldsFolder(xvfb, fs::canonical(run()))) << "the Xvfb holds the run folder's lock";
    // Its wait for the Xvfb's display number says nothing of a file that
    // is not there yet.
    EXPECT_EQ(readFile(root() / "script.txt").find("grep:"), std::string::npos) << readFile(root() / "script.txt");
    ASSERT_EQ(kill(script->pid(), SIGKILL), 0);
    script->waitForExit();
    EXPECT_TRUE(WaitUntil([&] { return Ended(client); })) << "the client still runs";
    EXPECT_TRUE(WaitUntil([&] { return Ended(server); })) << "the sample server still runs";
    EXPECT_TRUE(WaitUntil([&] { return Ended(xvfb); })) << "the Xvfb still runs";
}
