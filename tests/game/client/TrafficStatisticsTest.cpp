/*
 * Tests that TrafficStatistics counts received and sent messages per id and writes them as a table
 * to logs/client_traffic.txt, but only when file logging is on. TrafficReport arms the file log,
 * fixes the log clock so each line starts with 04:05:09, and builds the MessageNameTable that
 * names the ids; an id with no name prints as its number. Each report row shows the count and
 * length since the last report next to the totals since the start, and a report with nothing new
 * writes nothing. The loopback test runs a real exchange through a client, and the last fixture
 * checks that with logging off no file appears.
 */
#include "game/client/TrafficStatistics.h"

#include "game/client/Client.h"
#include "game/client/MessageNameTable.h"
#include "tests/game/client/ClientFixture.h"
#include "tests/game/client/FileLog.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/ReadFile.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::ArmFileLog;
using game::testing::ClientFixture;
using game::testing::LoopbackClient;

namespace {

// A path relative to the fixture's folder; Report() and the tests prefix it with folder.path().
constexpr const char* kReport = "logs/client_traffic.txt";

bool Exists(const std::string& path)
{
    return engine::FileUtils::getInstance()->isFileExist(path);
}

// A client whose reports go to its working folder's "logs/", with "-log".
class TrafficReport : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // File logging is a switch shared by the whole process; if it cannot be armed, the test is
        // skipped rather than failed.
        if (!ArmFileLog())
            GTEST_SKIP() << "the file logs were switched off before this test";
        // A fixed clock makes every timestamp in the report predictable; TearDown sets the source
        // back to nullptr.
        SetLocalDateTimeSource(game::testing::FixedLogTime);
        // Writing a placeholder makes sure the logs folder exists before any report is written to
        // it.
        folder.write("logs/.keep", "");
        // Without the built table, ids 16, 104 and 203 would print as numbers, like 51 does.
        names.Build();
    }
    void TearDown() override
    {
        SetLocalDateTimeSource(nullptr);
        ClientFixture::TearDown();
    }
    std::string Report() const { return engine::testing::readFile(folder.path() + kReport); }

    MessageNameTable names;
};

} // namespace

TEST_F(TrafficReport, TableOfBothDirectionsWithTotalsSinceTheStartAndSinceTheLastReport)
{
    // An older run's report goes with the first report of this one.
    folder.write(kReport, "an older run\n");
    TrafficStatistics traffic;
    // The second argument is in bits and is shown in bytes rounded down: 13 + 100 bits of id 104
    // print as 14, and 8000 bits of id 51 print as 1000.
    traffic.CountReceived(16, 8);
    traffic.CountReceived(104, 13);
    traffic.CountReceived(104, 100);
    traffic.CountReceived(51, 8000);
    traffic.CountSent(203, 13);
    traffic.Report(names);
    traffic.CountReceived(104, 64);
    // Only one more id-104 message of 64 bits arrives before this report, so its row shows 1 (8)
    // now and 3 (22) since the start, since 177 bits give 22 bytes.
    traffic.Report(names);

    // The RECEIVED and SENDED headers are printed for each report, and the first report replaces
    // the older run's text.
    const char* const header = "04:05:09 \n         :   PACKET NAME    : AMNT (LENG) [  AMNT   (LENGTH)  ]\n"
                               "04:05:09 RECEIVED : -----------------:----------------------------------\n";
    const char* const sentHeader = "04:05:09 SENDED   : -----------------:----------------------------------\n";
    const std::string expected = std::string(header)
        + "04:05:09          : conn req accept  :    1 (   1) [     1 (         1)]\n"
          "04:05:09          :               51 :    1 (1000) [     1 (      1000)]\n"
          "04:05:09          :     robot walk   :    2 (  14) [     2 (        14)]\n"
          "04:05:09          :            TOTAL :    4 (1015) [     4 (      1015)]\n"
        + sentHeader
        + "04:05:09          :     chat message :    1 (   1) [     1 (         1)]\n"
          "04:05:09          :            TOTAL :    1 (   1) [     1 (         1)]\n"
        + header
        + "04:05:09          : conn req accept  :    0 (   0) [     1 (         1)]\n"
          "04:05:09          :               51 :    0 (   0) [     1 (      1000)]\n"
          "04:05:09          :     robot walk   :    1 (   8) [     3 (        22)]\n"
          "04:05:09          :            TOTAL :    1 (   8) [     5 (      1023)]\n"
        + sentHeader
        + "04:05:09          :     chat message :    0 (   0) [     1 (         1)]\n"
          "04:05:09          :            TOTAL :    0 (   0) [     1 (         1)]\n";
    EXPECT_EQ(Report(), expected);

    // Nothing counted since: nothing more is written.
    traffic.Report(names);
    EXPECT_EQ(Report(), expected);
}

TEST_F(TrafficReport, AClientThatCountedNothingLeavesAnOlderReportAlone)
{
    folder.write(kReport, "an older run\n");
    // The client's shutdown writes a report only when it counted something, so the older file is
    // left alone.
    makeClient();
    ShutdownGame();
    EXPECT_EQ(Report(), "an older run\n");
}

using TrafficReportOnLoopback = game::testing::LoopbackClientWithLog;

TEST_F(TrafficReportOnLoopback, TheClientsEndWritesWhatItExchanged)
{
    ASSERT_TRUE(connect());
    netkit::BitStream walk;
    // One byte of id followed by a 32-bit value is 40 bits, which is why the report below shows a
    // length of 5.
    const uint8_t id = 104;
    walk.WriteBits(&id, 8);
    walk.Write(uint32_t{7});
    ASSERT_TRUE(server.Send(walk, address));
    // The received count is read through client().traffic, which is the same counter the report is
    // written from.
    ASSERT_TRUE(pumpUntil([&] { return client().traffic.Received().byId[id].messages == 1; }));
    client().connectionState = 4;
    client().SendChatMessage("hello", 2, 0);
    // The chat message goes out as id 203, which is counted as sent before the shutdown writes the
    // report.
    ASSERT_TRUE(server.WaitForMessage(203));
    ShutdownGame();

    const std::string report = engine::testing::readFile(folder.path() + kReport);
    EXPECT_NE(report.find(":     robot walk   :    1 (   5) [     1 (         5)]\n"), std::string::npos) << report;
    EXPECT_NE(report.find(":     chat message :    1 ("), std::string::npos) << report;
    // The connection set up by connect() is counted too.
    EXPECT_NE(report.find(": conn req accept  :    1 ("), std::string::npos) << report;
}

namespace {

// Without "-log" on the command line.
class TrafficReportWithoutLog : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // The same shared switch: if some earlier test turned logging on, the "-log" off case
        // cannot be checked, so it is skipped.
        if (IsFileLogOn())
            GTEST_SKIP() << "the file logs were switched on before this test";
        folder.write("logs/.keep", "");
    }
};

} // namespace

TEST_F(TrafficReportWithoutLog, NoReportAppears)
{
    makeClient();
    // A message is counted, yet with logging off the shutdown still writes no file.
    client().traffic.CountReceived(16, 8);
    ShutdownGame();
    EXPECT_FALSE(Exists(folder.path() + kReport));
}
