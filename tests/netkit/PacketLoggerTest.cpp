/*
 * Checks PacketLogger through a plugin attached to a real client. The log must hold a header and
 * one line per message or notice, named by id, with its direction, reliability, bit count and
 * address, but never its payload. RecordingLogger keeps the lines in memory under a mutex and
 * supplies its own name for id 104. The second test checks the kit names, the reserved names and
 * the fallback for unknown user ids.
 */
#include "netkit/PacketLogger.h"

#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include "tests/netkit/PeerWait.h"
#include "tests/support/GameTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace netkit;
using namespace netkit::testing;

namespace {

// Keeps the lines instead of writing them, and names one game id as the
// game's own logger does.
class RecordingLogger : public PacketLogger {
public:
    void WriteLog(const char* line) override
    {
        // WriteLog and Lines take the same lock, so a copy of the lines is never taken while a
        // line is being added.
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.emplace_back(line);
    }

    const char* UserIDTOString(unsigned char id) override
    {
        // The trailing spaces are part of the name, and the test searches for the name with them.
        return id == 104 ? "robot walk  " : PacketLogger::UserIDTOString(id);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

size_t countContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
}

TEST(PacketLogger, NamesEachMessageAndNoticeOnceButNeverItsContents)
{
    // A distinctive text sent as payload; no logged line may contain it.
    const std::string marker = "5ebe2294ecd0e0f08eab7690d2a6ee69";
    GameTestServer server(kPassword);
    ASSERT_TRUE(server.Start());
    auto logger = std::make_unique<RecordingLogger>();
    logger->LogHeader();
    // With an empty prefix and a newline suffix, each recorded line ends in '\n'. This is checked
    // on the header and on the sent line.
    logger->SetPrefix("");
    logger->SetSuffix("\n");

    auto client = std::make_unique<PeerInterface>();
    client->AttachPlugin(logger.get());
    ASSERT_EQ(client->Startup(1, SocketDescriptor()), STARTED);
    ASSERT_EQ(connectTo(*client, server.Port()), CONNECTION_ATTEMPT_STARTED);
    ASSERT_EQ(nextId(*client), ID_CONNECTION_REQUEST_ACCEPTED);

    BitStream walk;
    const uint8_t id = 104;
    // The id goes in as an 8-bit run, followed by a compressed value and the marker as aligned
    // bytes. The logged bit count must cover all three.
    walk.WriteBits(&id, 8);
    walk.WriteCompressed(uint32_t{77});
    walk.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(marker.data()), static_cast<uint32_t>(marker.size()));
    ASSERT_NE(client->Send(&walk, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    ASSERT_TRUE(server.WaitForMessage(104));
    client->Shutdown(300);
    const std::vector<std::string> lines = logger->Lines();
    // Nothing calls the logger after the shutdown.
    logger.reset();
    client.reset();

    // The header, the accepted notice and the single send; nothing from the shutdown is among
    // them.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Clock,S|R,Typ,Reliable#", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '\n');

    ASSERT_EQ(countContaining(lines, "ID_CONNECTION_REQUEST_ACCEPTED"), 1u);
    const std::string& accepted = lines[1];
    EXPECT_NE(accepted.find(",Rcv,Notice,"), accepted.npos) << accepted;

    ASSERT_EQ(countContaining(lines, "robot walk  "), 1u);
    const std::string& sent = lines[2];
    EXPECT_NE(sent.find(",Snd,RelOrd,"), sent.npos) << sent;
    EXPECT_NE(sent.find("," + std::to_string(walk.GetNumberOfBitsUsed()) + ","), sent.npos) << sent;
    EXPECT_NE(sent.find(",127.0.0.1:" + std::to_string(server.Port())), sent.npos) << sent;
    EXPECT_EQ(sent.back(), '\n');

    EXPECT_EQ(countContaining(lines, marker), 0u);
}

TEST(PacketLogger, KitIdsHaveKitNamesAndTheRestAskTheUserName)
{
    PacketLogger logger;
    EXPECT_STREQ(logger.BaseIDTOString(ID_DISCONNECTION_NOTIFICATION), "ID_DISCONNECTION_NOTIFICATION");
    EXPECT_STREQ(logger.BaseIDTOString(ID_INCOMPATIBLE_PROTOCOL_VERSION), "ID_INCOMPATIBLE_PROTOCOL_VERSION");
    EXPECT_STREQ(logger.BaseIDTOString(40), "ID_RESERVED_40");
    // ID_USER_PACKET_ENUM gets no kit name, so names from there on come from UserIDTOString.
    EXPECT_EQ(logger.BaseIDTOString(ID_USER_PACKET_ENUM), nullptr);
    EXPECT_STREQ(logger.UserIDTOString(250), "Unknown user message ID");
}

} // namespace
