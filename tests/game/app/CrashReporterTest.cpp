#include "game/base/CrashReporter.h"

#include "tests/game/app/CrashReporterFixture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using engine::testing::LogCapture;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

bool logged(const LogCapture& log, const std::string& part)
{
    // This is a substring match, so any captured line that contains the part counts.
    for (const std::string& line : log.lines()) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    // A final line without a trailing newline is still kept, and empty text gives no lines at all.
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

} // namespace

TEST(CrashReporter, ALibraryWithAllTenEntryPointsIsLoadedAndInitialisedAsKorvant)
{
    // Opening the library here first resets its record and keeps it mapped; the game's load of the
    // same path reaches the same record.
    CrashReporterFixtureState* fixture = openCrashReporterFixture(CRASH_FIXTURE_PATH);
    ASSERT_NE(fixture, nullptr);
    LogCapture log;
    ASSERT_TRUE(LoadCrashReporter(CRASH_FIXTURE_PATH));
    EXPECT_TRUE(logged(log, "loaded"));

    ASSERT_TRUE(InitCrashReporter());
    EXPECT_EQ(fixture->initCalls, 1);
    EXPECT_EQ(fixture->appName, u"Korvant");
    EXPECT_EQ(fixture->appRecordSize, sizeof(CrashReporterAppRecord));
    // 36 characters is the hyphenated text form of a GUID.
    EXPECT_EQ(fixture->appGuid.size(), 36u);
    EXPECT_FALSE(fixture->publisherSite.empty());
    EXPECT_EQ(fixture->initFlags, 1);
    const uint32_t install[14] = {56, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 14 fields are compared one by one, and a failure reports the 1-based field number.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(fixture->install.fields[i], install[i]) << "field " << i + 1;
    // "GetVersionFromApp" answered 0: the version is 1.0.0.0.
    EXPECT_EQ(fixture->version[0], 1);
    EXPECT_EQ(fixture->version[1], 0);

    fixture->versionAnswer = 1;
    ASSERT_TRUE(InitCrashReporter());
    EXPECT_EQ(fixture->version[0], 2);
    EXPECT_EQ(fixture->version[3], 5);
}

TEST(CrashReporter, TheCustomTextArrivesAsUtf16)
{
    CrashReporterFixtureState* fixture = openCrashReporterFixture(CRASH_FIXTURE_PATH);
    ASSERT_NE(fixture, nullptr);
    ASSERT_TRUE(LoadCrashReporter(CRASH_FIXTURE_PATH));

    SetCrashCustomInfo("-Init");
    EXPECT_EQ(fixture->customInfo, u"-Init");
    SetCrashCustomInfo("игрок@example.org Гром Стая");
    EXPECT_EQ(fixture->customInfo, u"игрок@example.org Гром Стая");
    EXPECT_EQ(fixture->customInfoCalls, 2);
}

TEST(CrashReporter, ALibraryLackingOneEntryPointOrNoneAtAllIsNotUsed)
{
    // Both records are reset, so the sums at the end count only calls made in this test.
    CrashReporterFixtureState* complete = openCrashReporterFixture(CRASH_FIXTURE_PATH);
    CrashReporterFixtureState* incomplete = openCrashReporterFixture(CRASH_FIXTURE_INCOMPLETE_PATH);
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(incomplete, nullptr);
    TempDir dir;
    const struct {
        std::string library;
        const char* inLog;
    } cases[] = {
        {CRASH_FIXTURE_INCOMPLETE_PATH, "lacks RemoveFileFromReport"},
        {dir.path() + "libcrashrpt.so", "not loaded"},
        {dir.write("libbroken.so", "not a library"), "not loaded"},
    };
    for (const auto& c : cases) {
        // A library that was in use goes with the next load.
        ASSERT_TRUE(LoadCrashReporter(CRASH_FIXTURE_PATH));
        LogCapture log;
        // After each failed load, initialisation, custom info and waiting must reach neither
        // library, which the zero sums below confirm.
        EXPECT_FALSE(LoadCrashReporter(c.library)) << c.library;
        EXPECT_TRUE(logged(log, c.inLog)) << c.library;
        EXPECT_FALSE(InitCrashReporter()) << c.library;
        SetCrashCustomInfo("text");
        WaitForCrashReporter();
    }
    EXPECT_EQ(complete->initCalls + incomplete->initCalls, 0);
    EXPECT_EQ(complete->customInfoCalls + incomplete->customInfoCalls, 0);
    EXPECT_EQ(complete->readyCalls + incomplete->readyCalls, 0);
}

// The client program with "replace" under a name that is no update copy
// does nothing but start and end: what runs at its start and exit shows.
class CrashReporterAtExit : public ::testing::Test {
protected:
    int runClient(const std::vector<std::string>& added)
    {
        return engine::testing::runProgram(KORVANT_CLIENT_PATH, {"replace"}, dir.path(), dir.path() + "output.txt",
                                         {"KORVANT_CRASH_REPORTER=", "CRASH_FIXTURE_NOT_READY="}, added);
    }
    std::vector<std::string> output() const { return lines(readFile(dir.path() + "output.txt")); }

    TempDir dir;
};

TEST_F(CrashReporterAtExit, TheProgramAsksIsReadyToExitIn100MsStepsUntilItAnswers)
{
    // Three "not ready" answers followed by a "ready" one make four calls, which means three gaps
    // that must each be at least 100 ms.
    ASSERT_EQ(runClient({std::string("KORVANT_CRASH_REPORTER=") + CRASH_FIXTURE_PATH, "CRASH_FIXTURE_NOT_READY=3"}),
              0);
    const std::vector<std::string> out = output();
    ASSERT_FALSE(out.empty());
    // The first game code that runs.
    EXPECT_NE(out[0].find("Crash reporter: "), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("loaded"), std::string::npos) << out[0];

    std::vector<long long> times;
    for (const std::string& line : out) {
        int call = 0;
        long long ms = 0;
        // Only lines that parse fully are counted, and each call number must come next in order,
        // starting at 1.
        if (std::sscanf(line.c_str(), "IsReadyToExit %d %lld", &call, &ms) == 2) {
            EXPECT_EQ(call, static_cast<int>(times.size()) + 1);
            times.push_back(ms);
        }
    }
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 100) << "between calls " << i << " and " << i + 1;
}

TEST_F(CrashReporterAtExit, WithoutALibraryTheProgramRunsAndEndsWithoutWaiting)
{
    for (const std::vector<std::string>& added :
         {std::vector<std::string>{}, {"KORVANT_CRASH_REPORTER=" + dir.path() + "missing.so"}}) {
        // The file is removed between the two runs, so out[0] is the first line of the current
        // run.
        std::remove((dir.path() + "output.txt").c_str());
        ASSERT_EQ(runClient(added), 0);
        const std::vector<std::string> out = output();
        ASSERT_FALSE(out.empty());
        EXPECT_NE(out[0].find("Crash reporter: "), std::string::npos) << out[0];
        EXPECT_NE(out[0].find("not loaded"), std::string::npos) << out[0];
        for (const std::string& line : out)
            EXPECT_EQ(line.find("IsReadyToExit"), std::string::npos) << line;
    }
    // After the loop, the file holds the second run's output, whose log line names the missing
    // path.
    EXPECT_NE(output()[0].find("missing.so"), std::string::npos);
}
