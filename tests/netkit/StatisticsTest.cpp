/*
 * Checks how StatisticsToString grows with verbosity: level 0 shows message counts only, level 1
 * adds bytes and packet loss, and level 2 repeats level 1's text and then adds the connection
 * time.
 */
#include "netkit/Statistics.h"

#include <gtest/gtest.h>

namespace {

TEST(Statistics, VerbosityAddsLinesAndLossIsAPercentage)
{
    netkit::Statistics statistics;
    statistics.messagesSent = 10;
    statistics.messagesReceived = 7;
    statistics.bytesSent = 1234;
    // Loss is a fraction of 65536: 8192 / 65536 = 0.125, which the middle level must print as
    // 12.50%.
    statistics.packetLoss = 65536 / 8;
    statistics.connectionTimeMs = 4000;

    const std::string brief = netkit::StatisticsToString(statistics, 0);
    EXPECT_NE(brief.find("Messages sent:                10\n"), std::string::npos) << brief;
    EXPECT_NE(brief.find("Messages received:             7\n"), std::string::npos) << brief;
    EXPECT_EQ(brief.find("Bytes sent"), std::string::npos);

    const std::string middle = netkit::StatisticsToString(statistics, 1);
    EXPECT_NE(middle.find("Bytes sent:                 1234\n"), std::string::npos) << middle;
    EXPECT_NE(middle.find("Packet loss:               12.50%\n"), std::string::npos) << middle;
    EXPECT_EQ(middle.find("Connected"), std::string::npos);

    const std::string full = netkit::StatisticsToString(statistics, 2);
    // Level 2 must begin with the whole level 1 text, so each level only appends lines.
    EXPECT_EQ(full.compare(0, middle.size(), middle), 0);
    EXPECT_NE(full.find("Connected (ms):             4000\n"), std::string::npos) << full;
}

} // namespace
