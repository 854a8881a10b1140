#include "tests/support/GameTestServer.h"

#include "netkit/MessageIdentifiers.h"

#include "tests/netkit/PeerWait.h"

#include <gtest/gtest.h>

using namespace netkit;
using namespace netkit::testing;

namespace {

using Bytes = std::vector<uint8_t>;

void sendTo(PeerInterface& client, Bytes bytes)
{
    BitStream stream;
    stream.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(client.Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
}

// Answers a message with [reply id, the message's second byte].
GameTestServer::Reply answerWith(uint8_t replyId)
{
    return [replyId](GameTestServer& server, const GameTestServer::Message& message) {
        BitStream stream = message.Stream();
        uint8_t id = 0;
        uint8_t value = 0;
        stream.Read(id);
        stream.Read(value);
        BitStream reply;
        reply.Write(replyId);
        reply.Write(value);
        server.Send(reply, message.client);
    };
}

TEST(GameTestServer, RepliesByScriptAndRecordsEveryMessage)
{
    GameTestServer server(kPassword);
    ASSERT_TRUE(server.Start());
    server.OnMessage(152, answerWith(50));
    server.OnMessage(200, answerWith(100));
    auto client = startClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(connectTo(*client, server.Port()), CONNECTION_ATTEMPT_STARTED);
    ASSERT_EQ(nextId(*client), ID_CONNECTION_REQUEST_ACCEPTED);

    sendTo(*client, {152, 1});
    sendTo(*client, {152, 2});
    EXPECT_EQ(nextPacket(*client), (Bytes{50, 1}));
    EXPECT_EQ(nextPacket(*client), (Bytes{50, 2}));
    GameTestServer::Message second;
    ASSERT_TRUE(server.WaitForMessage(152, &second, 1));
    EXPECT_EQ(second.bytes, (Bytes{152, 2}));

    // Without its script a message is only recorded: the answer to the
    // next one comes first.
    server.OnMessage(152, nullptr);
    sendTo(*client, {152, 3});
    sendTo(*client, {200, 4});
    EXPECT_EQ(nextPacket(*client), (Bytes{100, 4}));
    ASSERT_TRUE(server.WaitForCount(152, 3));
    // A message is recorded after its reply is out, so its reply may come
    // before it is in the record.
    ASSERT_TRUE(server.WaitForCount(200, 1));

    BitStream broadcast;
    broadcast.Write(uint8_t{60});
    EXPECT_TRUE(server.SendToAll(broadcast));
    EXPECT_EQ(nextPacket(*client), Bytes{60});

    const std::vector<GameTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].Id(), ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(server.Clients().size(), 1u);
}

// A server that runs for long keeps the newest part of its record; a reader
// that takes what came since it last looked learns how much it missed.
TEST(GameTestServer, UnderARecordLimitTheNewestAreKeptAndWhatWentIsCounted)
{
    GameTestServer server(kPassword);
    server.SetRecordLimit(2);
    ASSERT_TRUE(server.Start());
    auto client = startClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(connectTo(*client, server.Port()), CONNECTION_ATTEMPT_STARTED);
    ASSERT_EQ(nextId(*client), ID_CONNECTION_REQUEST_ACCEPTED);
    for (uint8_t i = 1; i <= 5; ++i)
        sendTo(*client, {152, i});
    // The connection and five messages.
    ASSERT_TRUE(server.WaitForMoreThan(5));
    EXPECT_FALSE(server.WaitForMoreThan(6, std::chrono::milliseconds(0)));

    size_t seen = 0;
    size_t missed = 0;
    std::vector<GameTestServer::Message> after = server.MessagesAfter(seen, &missed);
    EXPECT_EQ(seen, 6u);
    EXPECT_EQ(missed, 4u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].bytes, (Bytes{152, 4}));
    EXPECT_EQ(after[1].bytes, (Bytes{152, 5}));
    EXPECT_EQ(server.Messages().size(), 2u);

    sendTo(*client, {152, 6});
    ASSERT_TRUE(server.WaitForMoreThan(seen));
    after = server.MessagesAfter(seen, &missed);
    EXPECT_EQ(missed, 0u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].bytes, (Bytes{152, 6}));
    EXPECT_TRUE(server.MessagesAfter(seen).empty());
}

// Large messages are bounded by their bytes as well: however few they are,
// the record holds no more than twice its bytes, the newest kept, and a
// message larger than that is counted but not kept.
TEST(GameTestServer, UnderAByteLimitTheRecordHoldsNoMoreThanTwiceItsBytes)
{
    constexpr size_t kBytes = 1000;
    GameTestServer server(kPassword);
    server.SetRecordLimit(0, kBytes);
    ASSERT_TRUE(server.Start());
    auto client = startClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(connectTo(*client, server.Port()), CONNECTION_ATTEMPT_STARTED);
    ASSERT_EQ(nextId(*client), ID_CONNECTION_REQUEST_ACCEPTED);
    for (uint8_t i = 1; i <= 10; ++i) {
        Bytes message(300, i);
        message[0] = 152;
        sendTo(*client, message);
    }
    ASSERT_TRUE(server.WaitForMoreThan(10));

    const auto recordBytes = [&] {
        size_t bytes = 0;
        for (const GameTestServer::Message& message : server.Messages())
            bytes += message.bytes.size();
        return bytes;
    };
    EXPECT_LE(recordBytes(), 2 * kBytes);
    size_t seen = 0;
    size_t missed = 0;
    std::vector<GameTestServer::Message> after = server.MessagesAfter(seen, &missed);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(missed + after.size(), 11u);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].bytes[1], 11 - after.size() + i);

    Bytes large(2 * kBytes + 1, 11);
    large[0] = 152;
    sendTo(*client, large);
    ASSERT_TRUE(server.WaitForMoreThan(seen));
    EXPECT_LE(recordBytes(), 2 * kBytes);
    after = server.MessagesAfter(seen, &missed);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(missed, 1u);
}

} // namespace
