/*
 * Tests the client's connection lifecycle against a loopback test server. It covers an accepted
 * connection, the server closing, an attempt to a port that never answers, connecting again while
 * connected, sending, and disconnecting. The fixture installs its own MenuDataLogin as the global
 * login screen before each test and clears it afterwards, so connection events can be seen on it.
 * SilentPort provides a real bound UDP port where no peer ever replies.
 */
#include "game/client/Client.h"

#include "tests/game/client/LoopbackClient.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>

#include <vector>

using game::testing::LoopbackClient;

namespace {

// A UDP port on loopback that takes datagrams and never answers.
class SilentPort {
public:
    // Binds to port 0 on loopback so the system picks a free port, then reads that port back. If
    // any step fails, port() stays 0, and the test asserts against that.
    SilentPort()
    {
        _socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket >= 0 && bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            _port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (_socket >= 0)
            close(_socket);
    }
    uint16_t port() const { return _port; }

private:
    int _socket = -1;
    uint16_t _port = 0;
};

// A stream that holds only the 8-bit message id.
netkit::BitStream message(uint8_t id)
{
    netkit::BitStream stream;
    stream.WriteBits(&id, 8);
    return stream;
}

class ClientConnection : public LoopbackClient {
protected:
    void SetUp() override
    {
        LoopbackClient::SetUp();
        // TearDown clears this pointer before the base tears down, so no global keeps pointing at
        // the destroyed member.
        DlgWrk::MenuDataLoginInstance = &login;
    }
    void TearDown() override
    {
        DlgWrk::MenuDataLoginInstance = nullptr;
        LoopbackClient::TearDown();
    }
    DlgWrk::MenuDataLogin login;
};

} // namespace

TEST_F(ClientConnection, AnAcceptedConnectionIsState1AndTellsTheLoginScreen)
{
    EXPECT_TRUE(connect());
    EXPECT_NE(client().peer, nullptr);
    EXPECT_TRUE(login.connected);
    // Exactly one key is shown on connecting.
    EXPECT_EQ(login.shownKeys, (std::deque<std::string>{"login_on_connect"}));
    EXPECT_EQ(client().traffic.Received().byId[netkit::ID_CONNECTION_REQUEST_ACCEPTED].messages, 1u);
}

TEST_F(ClientConnection, TheServerClosingWithAReasonReturnsToState0AndShowsTheReason)
{
    ASSERT_TRUE(connect());
    // Closes the client's connection with reason 3, which the client must show as the disconnect
    // reason.
    server.Close(address, 3);
    EXPECT_TRUE(pumpUntil([this] { return client().connectionState == 0; }));
    EXPECT_EQ(GetShownDisconnectReasons(), (std::vector<int>{3}));
}

TEST_F(ClientConnection, NothingListeningFailsWithReason5AndALaterAttemptStartsAfresh)
{
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    aim(silent.port());
    ASSERT_TRUE(ConnectClient());
    EXPECT_TRUE(pumpUntil([] { return !GetShownDisconnectReasons().empty(); }));
    EXPECT_EQ(GetShownDisconnectReasons(), (std::vector<int>{5}));
    EXPECT_EQ(client().connectionState, 0);
    // The failed attempt arrives as one ID_CONNECTION_ATTEMPT_FAILED message.
    EXPECT_EQ(client().traffic.Received().byId[netkit::ID_CONNECTION_ATTEMPT_FAILED].messages, 1u);

    // The peer of the failed attempt goes; the new one connects.
    aim(server.Port());
    EXPECT_TRUE(connect());
    // The server sees exactly one client.
    EXPECT_EQ(server.Clients().size(), 1u);
}

TEST_F(ClientConnection, ConnectingWhileConnectedOnlyClearsTheQueueAndTheStopFlag)
{
    ASSERT_TRUE(connect());
    netkit::PeerInterface* peer = client().peer;
    // A packet waits in the peer, an entry sits in the client's receive queue and stopFlag is set.
    // Reconnecting must clear all three.
    ASSERT_TRUE(server.Send(message(146), address));
    ASSERT_TRUE(engine::testing::waitFor([peer] { return peer->GetWaitingPacketCount() == 1; },
                                         [] { std::this_thread::yield(); }));
    const uint8_t queued[] = {146};
    client().receiveQueue.push_back(std::make_unique<PacketQueueEntry>(queued, 1));
    client().stopFlag = true;

    EXPECT_TRUE(ConnectClient());
    // The peer is kept as it was, and the server saw only one incoming connection.
    EXPECT_EQ(client().peer, peer);
    EXPECT_EQ(client().connectionState, 1);
    EXPECT_FALSE(client().stopFlag);
    EXPECT_TRUE(client().receiveQueue.empty());
    EXPECT_EQ(peer->GetWaitingPacketCount(), 0u);
    EXPECT_EQ(server.MessagesWithId(netkit::ID_NEW_INCOMING_CONNECTION).size(), 1u);
}

TEST_F(ClientConnection, SendGoesOutOnlyWhileConnectedAndNotEmpty)
{
    ASSERT_TRUE(connect());
    // Nothing is sent while the state is 0, and an empty stream is not sent even while connected.
    // Only message 201 reaches the server.
    client().connectionState = 0;
    client().Send(message(200));
    client().connectionState = 1;
    client().Send(netkit::BitStream());
    client().Send(message(201));

    ASSERT_TRUE(server.WaitForMessage(201));
    std::vector<uint8_t> ids;
    for (const GameTestServer::Message& received : server.Messages()) {
        // Only ids from the user range are gathered, which leaves out the transport's own
        // messages.
        if (received.Id() >= netkit::ID_USER_PACKET_ENUM)
            ids.push_back(received.Id());
    }
    EXPECT_EQ(ids, (std::vector<uint8_t>{201}));
    EXPECT_EQ(client().traffic.Sent().byId[200].messages, 0u);
    EXPECT_EQ(client().traffic.Sent().byId[201].messages, 1u);
    // The single id byte counts as 8 bits.
    EXPECT_EQ(client().traffic.Sent().byId[201].bits, 8u);
}

TEST_F(ClientConnection, DisconnectClosesTheConnectionAndEndsTheReceiveWait)
{
    ASSERT_TRUE(connect());
    // A receive wait on id 50 is set up so that Disconnect can be seen to end it.
    client().receiveMode = 2;
    client().awaitedId = 50;
    engine::testing::TempDir data;
    // The writable path points at a temporary folder so the chat log lands there. It is reset
    // below so that later tests do not write into the folder.
    engine::FileUtils::getInstance()->setWritablePath(data.path());
    client().interface.chatHistory.Open("77", "Ann");
    client().interface.chatHistory.AddLine("bye", 0);
    client().Disconnect();
    EXPECT_EQ(client().peer, nullptr);
    EXPECT_EQ(client().connectionState, 0);
    EXPECT_TRUE(client().stopFlag);
    EXPECT_EQ(client().receiveMode, 1);
    EXPECT_EQ(client().awaitedId, Client::kNoAwaitedId);
    // The chat logs are saved.
    EXPECT_EQ(engine::testing::readFile(data.path() + "Data/77/ch_0.log"), std::string("\0\3\0\0\0bye", 8));
    engine::FileUtils::getInstance()->setWritablePath("");
    EXPECT_TRUE(server.WaitForMessage(netkit::ID_DISCONNECTION_NOTIFICATION));
}
