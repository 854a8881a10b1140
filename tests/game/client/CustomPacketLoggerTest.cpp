/*
 * Checks how CustomPacketLogger names message ids and what it writes to its log file. Kit ids get
 * the network kit's own names. Game ids get names from a MessageNameTable, which must be set
 * first, and the table answers with a padded name, the id as digits, or kUnknownId. The online
 * case sends two messages through a loopback server and reads the file after disconnecting.
 */
#include "game/client/CustomPacketLogger.h"

#include "game/client/Client.h"
#include "game/client/MessageNameTable.h"
#include "tests/game/client/FileLog.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/ReadFile.h"

#include "netkit/MessageIdentifiers.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::ArmFileLog;
using game::testing::LoopbackClient;

TEST(CustomPacketLogger, GameIdsByTheClientsNamesKitIdsByTheKits)
{
    MessageNameTable names;
    names.Build();
    CustomPacketLogger logger;
    // Before SetNames there is no table, so any game id is unknown.
    EXPECT_STREQ(logger.UserIDTOString(104), CustomPacketLogger::kUnknownId);
    logger.SetNames(&names);

    EXPECT_STREQ(logger.BaseIDTOString(netkit::ID_CONNECTION_REQUEST_ACCEPTED), "ID_CONNECTION_REQUEST_ACCEPTED");
    EXPECT_STREQ(logger.BaseIDTOString(netkit::ID_CONNECTION_LOST), "ID_CONNECTION_LOST");
    // BaseIDTOString answers null for ids the kit does not name, which leaves them to
    // UserIDTOString.
    EXPECT_EQ(logger.BaseIDTOString(48), nullptr);
    EXPECT_EQ(logger.BaseIDTOString(104), nullptr);

    const struct {
        uint8_t id;
        const char* name;
    } cases[] = {
        {48, "resp lgn    "},
        {104, "robot walk  "},
        {51, "51"},
        {145, "item destructed "},
        {143, "clan deleted    "},
        {146, CustomPacketLogger::kUnknownId},
        {149, CustomPacketLogger::kUnknownId},
        {150, "rqst lgn    "},
        {203, "chat message"},
        {220, "220"},
        {237, "237"},
        {238, CustomPacketLogger::kUnknownId},
        {250, CustomPacketLogger::kUnknownId},
        {47, CustomPacketLogger::kUnknownId},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(logger.UserIDTOString(c.id), c.name) << int(c.id);
}

namespace {

class PacketLog : public game::testing::LoopbackClientWithLog {
protected:
    std::string Log() const { return engine::testing::readFile(folder.path() + CustomPacketLogger::kFileName); }
};

// An id byte followed by a 32-bit value, 40 bits in all, which matches the number the log shows
// after each name.
netkit::BitStream Message(uint8_t id)
{
    netkit::BitStream stream;
    stream.WriteBits(&id, 8);
    stream.Write(uint32_t{7});
    return stream;
}

} // namespace

TEST_F(PacketLog, EveryPacketIsOneLineWithTheGamesNames)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(server.Send(Message(104), address));
    ASSERT_TRUE(server.Send(Message(250), address));
    // Waits until the second message has been counted before disconnecting; the file is read only
    // after Disconnect.
    ASSERT_TRUE(pumpUntil([&] { return client().traffic.Received().byId[250].messages == 1; }));
    client().Disconnect();

    const std::string log = Log();
    // The time of day, then the kit's column header.
    ASSERT_GT(log.size(), 9u);
    EXPECT_EQ(log.substr(8, 25), " Clock,S|R,Typ,Reliable#,") << log;
    EXPECT_NE(log.find(",robot walk  ,40,"), std::string::npos) << log;
    EXPECT_NE(log.find(",Unknown user message ID,40,"), std::string::npos) << log;
    EXPECT_NE(log.find(",ID_CONNECTION_REQUEST_ACCEPTED,"), std::string::npos) << log;
    // One record per line.
    size_t lines = 0;
    for (char c : log)
        lines += c == '\n';
    // At least the header plus three records: the accepted connection and the two sent messages.
    EXPECT_GE(lines, 4u);
}
