/*
 * Tests log writing by running it in forked children, each with its own arguments, working folder
 * and fixed clock; the parent then reads the log file. Records are appended after the existing
 * content, each prefixed with the time of day. Records are written only when an argument after the
 * program name is exactly "-log". A write to a folder that does not exist does not stop the child
 * from exiting with 0.
 */
#include "game/base/LogWriter.h"

#include "game/base/LocalDateTime.h"
#include "game/base/ProcessArguments.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using engine::testing::TempDir;

namespace {

LocalDateTime fixedTime()
{
    // Fixed clock, so every record carries the stamp 04:05:09.
    return LocalDateTime{2015, 10, 19, 4, 5, 9};
}

// The log switch is decided once per process, from its arguments: each
// command line runs in a child of its own, inside the folder.
int writeInChild(const std::string& folder, const std::vector<std::string>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Exit code 2 marks a failed chdir, so the parent's check for 0 fails instead of letting
        // the child log into the test's own folder.
        if (chdir(folder.c_str()) != 0)
            _exit(2);
        // The copies give the mutable char buffers that argv needs; the list ends with a null
        // pointer, as a main argv does.
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        SetProcessArguments(static_cast<int>(copies.size()), argv.data());
        SetLocalDateTimeSource(fixedTime);
        WriteLog("logs/clientlog.txt", "connected to %s\n", "server");
        WriteLog("logs/clientlog.txt", "%d%%\n", 50);
        WriteLog("logs/missing/clientlog.txt", "skipped\n");
        // _exit skips the atexit handlers and static destructors inherited from the test process.
        _exit(0);
    }
    int status = -1;
    // The raw wait status is returned; 0 means a normal exit with code 0.
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(WriteLog, AppendsTimedRecordsOnlyWithTheLogArgument)
{
    TempDir withSwitch;
    std::filesystem::create_directories(withSwitch.path() + "logs");
    withSwitch.write("logs/clientlog.txt", "earlier\n");
    ASSERT_EQ(writeInChild(withSwitch.path(), {"korvant", "x", "-log"}), 0);
    EXPECT_EQ(engine::testing::readFile(withSwitch.path() + "logs/clientlog.txt"),
              "earlier\n04:05:09 connected to server\n04:05:09 50%\n");

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"korvant", "x-log"}, {"korvant", "-logx"}, {"-log"}, {"korvant"}}) {
        TempDir without;
        std::filesystem::create_directories(without.path() + "logs");
        ASSERT_EQ(writeInChild(without.path(), arguments), 0);
        EXPECT_FALSE(std::filesystem::exists(without.path() + "logs/clientlog.txt")) << arguments.back();
    }
}
