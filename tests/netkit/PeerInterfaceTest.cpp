/*
 * Drives PeerInterface over loopback against a GameTestServer. Where a peer must misbehave, it
 * uses a RawHost that the test services by hand with ENet calls. Connected builds the usual
 * fixture, a started server with one accepted client, and sets ready only when every step worked,
 * so each test asserts ready first. The tests cover password and ban refusals, version checks in
 * both directions, ordered delivery of large messages, and dropping of kit-range ids sent by the
 * remote side. They also cover close and loss notices, the receive queue, shutdown, statistics and
 * argument checks.
 */
#include "netkit/PeerInterface.h"

#include "netkit/Handshake.h"
#include "netkit/MessageIdentifiers.h"

#include "tests/netkit/PeerWait.h"
#include "tests/support/GameTestServer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace netkit;
using namespace netkit::testing;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the bytes as a plain run, so a message's first byte is its id.
BitStream streamOf(const Bytes& bytes)
{
    BitStream stream;
    stream.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return stream;
}

uint32_t send(PeerInterface& peer, const Bytes& bytes, const SystemAddress& to = UNASSIGNED_SYSTEM_ADDRESS)
{
    const BitStream stream = streamOf(bytes);
    // The last argument is true only when no address is given, in which case it is the broadcast
    // form of the call.
    return peer.Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, to == UNASSIGNED_SYSTEM_ADDRESS);
}

// A server whose client is connected: the client has taken its 16.
struct Connected {
    // clientTimeout 0 leaves the client's timeout untouched; VanishedServerIsLost passes 500.
    explicit Connected(TimeMS clientTimeout = 0)
        : server(kPassword)
    {
        if (!server.Start())
            return;
        client = startClient();
        if (!client)
            return;
        if (clientTimeout > 0)
            client->SetTimeoutTime(clientTimeout, UNASSIGNED_SYSTEM_ADDRESS);
        if (connectTo(*client, server.Port()) != CONNECTION_ATTEMPT_STARTED)
            return;
        firstId = nextId(*client);
        // ready needs both the client's accept and the server seeing the client. The second step
        // also fills clientAddress.
        ready = firstId == ID_CONNECTION_REQUEST_ACCEPTED && server.WaitForClient(&clientAddress);
    }

    SystemAddress serverAddress() { return server.Peer().GetMyBoundAddress(); }

    GameTestServer server;
    std::unique_ptr<PeerInterface> client;
    SystemAddress clientAddress;
    uint8_t firstId = 0;
    bool ready = false;
};

// A bare ENet host on 127.0.0.1 that the test services itself (or never).
class RawHost {
public:
    RawHost()
    {
        // The zeroed address leaves port 0, so the system picks the port, which is then read back
        // from the socket. _port stays 0 if creation or the lookup fails. The host allows 4 peers
        // on 1 channel with no bandwidth limits.
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        _host = enet_host_create(&address, 4, 1, 0, 0);
        if (_host && enet_socket_get_address(_host->socket, &address) == 0)
            _port = address.port;
    }
    ~RawHost()
    {
        if (_host)
            enet_host_destroy(_host);
    }

    uint16_t port() const { return _port; }
    ENetHost* host() { return _host; }

    // Services the host until an event of the type arrives.
    bool waitFor(ENetEventType type, ENetEvent& event)
    {
        const auto end = std::chrono::steady_clock::now() + engine::testing::scaled(kWait);
        while (std::chrono::steady_clock::now() < end) {
            // Waits at most 5 ms per call. A call with no event just loops until the deadline.
            if (enet_host_service(_host, &event, 5) <= 0)
                continue;
            // Received packets are destroyed whatever type is wanted, so none is leaked.
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            if (event.type == type)
                return true;
        }
        return false;
    }

private:
    ENetHost* _host = nullptr;
    uint16_t _port = 0;
};

TEST(PeerInterface, ServerAcceptsTheRightPasswordAndRefusesTheRest)
{
    struct Case {
        const char* name;
        const char* password;
        unsigned maxClients;
        bool banned;
        uint8_t expected;
    };
    const Case cases[] = {
        {"right password", kPassword, 4, false, ID_CONNECTION_REQUEST_ACCEPTED},
        {"wrong password", "korvant-test-pasS", 4, false, ID_INVALID_PASSWORD},
        {"longer password", "korvant-test-pass!", 4, false, ID_INVALID_PASSWORD},
        {"no password", "", 4, false, ID_INVALID_PASSWORD},
        {"server full", kPassword, 0, false, ID_NO_FREE_INCOMING_CONNECTIONS},
        {"banned", kPassword, 4, true, ID_CONNECTION_BANNED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestServer server(kPassword, c.maxClients);
        ASSERT_TRUE(server.Start());
        if (c.banned)
            server.Ban("127.0.0.1");
        auto client = startClient();
        ASSERT_TRUE(client);
        // The length is the password's own, so the empty case sends length 0.
        ASSERT_EQ(connectTo(*client, server.Port(), c.password, static_cast<int>(std::strlen(c.password))),
                  CONNECTION_ATTEMPT_STARTED);
        EXPECT_EQ(nextId(*client), c.expected);
        const SystemAddress serverAddress = server.Peer().GetMyBoundAddress();
        if (c.expected == ID_CONNECTION_REQUEST_ACCEPTED) {
            EXPECT_TRUE(server.WaitForClient());
            EXPECT_EQ(client->GetConnectionState(serverAddress), IS_CONNECTED);
        } else {
            // Refused for good: nothing follows, and the server never
            // counted the client.
            EXPECT_EQ(client->GetConnectionState(serverAddress), IS_NOT_CONNECTED);
            EXPECT_EQ(client->GetWaitingPacketCount(), 0u);
            EXPECT_TRUE(server.MessagesWithId(ID_NEW_INCOMING_CONNECTION).empty());
        }
    }
}

TEST(PeerInterface, ConnectedClientReportsItsConnection)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    PeerInterface& client = *link.client;
    const SystemAddress server = link.serverAddress();

    EXPECT_EQ(client.GetSystemAddressFromIndex(0), server);
    EXPECT_EQ(client.GetSystemAddressFromIndex(1), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(client.GetConnectionState(server), IS_CONNECTED);
    EXPECT_GE(client.GetLastPing(server), 0);
    EXPECT_GE(client.GetAveragePing(server), 0);
    Statistics statistics;
    EXPECT_TRUE(client.GetStatistics(server, statistics));
    // While connected, a second Connect to the same endpoint is turned away.
    EXPECT_EQ(client.Connect("127.0.0.1", server.port, kPassword, kPasswordLength), ALREADY_CONNECTED_TO_ENDPOINT);

    // Same host on the next port: an address the client has no connection with.
    const SystemAddress stranger{server.binaryAddress, static_cast<uint16_t>(server.port + 1)};
    EXPECT_EQ(client.GetConnectionState(stranger), IS_NOT_CONNECTED);
    // An unknown address gives -1 for both pings and false for statistics, and a send to it
    // returns 0.
    EXPECT_EQ(client.GetLastPing(stranger), -1);
    EXPECT_EQ(client.GetAveragePing(stranger), -1);
    EXPECT_FALSE(client.GetStatistics(stranger, statistics));
    EXPECT_EQ(send(client, {100}, stranger), 0u);
    // Nothing waiting: Receive answers at once.
    EXPECT_EQ(client.Receive(), nullptr);
}

TEST(PeerInterface, AttemptFailsWhenNothingAnswers)
{
    // A bound socket that nobody services: requests go in and nothing comes
    // back.
    RawHost silent;
    ASSERT_NE(silent.port(), 0);
    auto client = startClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->Connect("127.0.0.1", silent.port(), kPassword, kPasswordLength, 0, 3, 100),
              CONNECTION_ATTEMPT_STARTED);
    // A second Connect while the first attempt is pending is reported as in progress, not started
    // again.
    EXPECT_EQ(client->Connect("127.0.0.1", silent.port(), kPassword, kPasswordLength, 0, 3, 100),
              CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
    // The attempt ends in a failure notice and leaves no connection at index 0.
    EXPECT_EQ(nextId(*client), ID_CONNECTION_ATTEMPT_FAILED);
    EXPECT_EQ(client->GetSystemAddressFromIndex(0), UNASSIGNED_SYSTEM_ADDRESS);
}

TEST(PeerInterface, ServerOfAnotherVersionIsIncompatible)
{
    // A server speaking another version turns us away as incompatible.
    RawHost other;
    auto client = startClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(connectTo(*client, other.port()), CONNECTION_ATTEMPT_STARTED);
    ENetEvent event;
    ASSERT_TRUE(other.waitFor(ENET_EVENT_TYPE_CONNECT, event));
    // The client's connect data must carry the kit's own version, so the refusal below comes from
    // the raw host alone.
    EXPECT_TRUE(handshake::isCompatible(event.data));
    enet_peer_disconnect(event.peer, handshake::refusalData(handshake::Refusal::Incompatible));
    const auto end = std::chrono::steady_clock::now() + engine::testing::scaled(kWait);
    uint8_t id = 0;
    // The raw host must keep being serviced for its disconnect to go out. It is serviced between
    // zero-wait polls of the client until an id arrives or the deadline passes.
    while (id == 0 && std::chrono::steady_clock::now() < end) {
        if (enet_host_service(other.host(), &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        id = nextId(*client, std::chrono::milliseconds(0));
    }
    EXPECT_EQ(id, ID_INCOMPATIBLE_PROTOCOL_VERSION);
}

TEST(PeerInterface, ServerRefusesAClientOfAnotherVersion)
{
    GameTestServer server(kPassword);
    ASSERT_TRUE(server.Start());
    RawHost other;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.Port();
    // enet_host_connect returns the new peer or null. Connect data one version up is what the
    // server must refuse.
    ASSERT_TRUE(enet_host_connect(other.host(), &address, 1, handshake::connectData(handshake::kVersion + 1)));
    ENetEvent event;
    ASSERT_TRUE(other.waitFor(ENET_EVENT_TYPE_DISCONNECT, event));
    const handshake::Disconnect why = handshake::decodeDisconnect(event.data);
    EXPECT_EQ(why.kind, handshake::Disconnect::Kind::Refused);
    EXPECT_EQ(why.code, static_cast<uint8_t>(handshake::Refusal::Incompatible));
    // A refused client is never announced as a new connection.
    EXPECT_TRUE(server.MessagesWithId(ID_NEW_INCOMING_CONNECTION).empty());
}

TEST(PeerInterface, LargeRandomMessagesArriveWholeAndInOrderBothWays)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    std::mt19937 random(42);
    auto makeMessages = [&] {
        std::vector<Bytes> messages(1000);
        for (Bytes& message : messages) {
            // Each message is 1 to 3000 bytes.
            message.resize(1 + random() % 3000);
            for (uint8_t& byte : message)
                byte = static_cast<uint8_t>(random());
            // The first byte is forced into the user range, because ids below ID_USER_PACKET_ENUM
            // sent by the remote side are dropped on arrival.
            message[0] = static_cast<uint8_t>(ID_USER_PACKET_ENUM + random() % (256 - ID_USER_PACKET_ENUM));
        }
        return messages;
    };
    const std::vector<Bytes> up = makeMessages();
    const std::vector<Bytes> down = makeMessages();
    // Sends in both directions are interleaved, and neither side reads until all 2000 are queued.
    for (size_t i = 0; i < up.size(); ++i) {
        ASSERT_NE(send(*link.client, up[i]), 0u);
        ASSERT_NE(send(link.server.Peer(), down[i], link.clientAddress), 0u);
    }

    for (size_t i = 0; i < down.size(); ++i) {
        const auto received = nextPacket(*link.client);
        ASSERT_TRUE(received) << "message " << i;
        ASSERT_EQ(*received, down[i]) << "message " << i;
    }
    // The server's record starts with its connection notice, hence 1 + up.size().
    ASSERT_TRUE(link.server.WaitUntil([&](const auto& messages) { return messages.size() >= 1 + up.size(); }));
    const std::vector<GameTestServer::Message> received = link.server.Messages();
    ASSERT_EQ(received.size(), 1 + up.size());
    for (size_t i = 0; i < up.size(); ++i)
        ASSERT_EQ(received[1 + i].bytes, up[i]) << "message " << i;
}

TEST(PeerInterface, RemoteDataInTheKitsRangeNeverArrives)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    PeerInterface& server = link.server.Peer();
    // Control frames cannot be sent at all; notice ids can, and are dropped
    // on arrival.
    EXPECT_EQ(send(server, {handshake::kFrameAccepted}, link.clientAddress), 0u);
    EXPECT_NE(send(server, {ID_CONNECTION_ATTEMPT_FAILED, 1, 2}, link.clientAddress), 0u);
    EXPECT_NE(send(server, {ID_INCOMPATIBLE_PROTOCOL_VERSION}, link.clientAddress), 0u);
    EXPECT_NE(send(server, {47, 9}, link.clientAddress), 0u);
    EXPECT_NE(send(server, {ID_USER_PACKET_ENUM}, link.clientAddress), 0u);
    EXPECT_NE(send(server, {200, 1}, link.clientAddress), 0u);

    // Of the five sends that were accepted, only the two at or above ID_USER_PACKET_ENUM arrive,
    // in order. Dropping the others does not end the connection.
    EXPECT_EQ(nextPacket(*link.client), Bytes{ID_USER_PACKET_ENUM});
    EXPECT_EQ(nextPacket(*link.client), (Bytes{200, 1}));
    EXPECT_EQ(link.client->GetConnectionState(link.serverAddress()), IS_CONNECTED);
}

TEST(PeerInterface, CloseWithReasonArrivesAfterTheLastData)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    for (uint8_t i = 0; i < 20; ++i)
        ASSERT_NE(send(link.server.Peer(), {100, i}, link.clientAddress), 0u);
    link.server.Close(link.clientAddress, 3);

    for (uint8_t i = 0; i < 20; ++i)
        EXPECT_EQ(nextPacket(*link.client), (Bytes{100, i}));
    // The notice comes after all 20 messages and carries the reason 3 as its second byte. After it
    // the client has no connection left.
    EXPECT_EQ(nextPacket(*link.client), (Bytes{ID_DISCONNECTION_NOTIFICATION, 3}));
    EXPECT_EQ(link.client->GetConnectionState(link.serverAddress()), IS_NOT_CONNECTED);
    EXPECT_EQ(link.client->GetSystemAddressFromIndex(0), UNASSIGNED_SYSTEM_ADDRESS);
}

TEST(PeerInterface, VanishedServerIsLost)
{
    Connected link(500);
    ASSERT_TRUE(link.ready);
    link.server.Vanish();
    // With the client's timeout set to 500, a server that stops answering is reported as lost.
    EXPECT_EQ(nextPacket(*link.client), Bytes{ID_CONNECTION_LOST});
}

TEST(PeerInterface, PushedBackPacketsQueueAtTheChosenEnd)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    for (uint8_t id : {60, 61, 62})
        ASSERT_NE(send(link.server.Peer(), {id}, link.clientAddress), 0u);
    PeerInterface& client = *link.client;
    ASSERT_TRUE(waitForWaitingPackets(client, 3));

    Packet* a = client.Receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->data[0], 60);
    // false puts the packet at the back: 60 now comes after 61 and 62, and the count is 3 again.
    client.PushBackPacket(a, false);
    EXPECT_EQ(client.GetWaitingPacketCount(), 3u);
    EXPECT_EQ(nextId(client), 61);
    Packet* c = client.Receive();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->data[0], 62);
    // true puts 62 at the front, ahead of 60.
    client.PushBackPacket(c, true);
    EXPECT_EQ(nextId(client), 62);
    EXPECT_EQ(nextId(client), 60);
}

TEST(PeerInterface, ShutdownDeliversWhatIsQueuedThenCloses)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    for (uint8_t i = 0; i < 50; ++i)
        ASSERT_NE(send(*link.client, {120, i}), 0u);
    link.client->Shutdown(300);
    EXPECT_FALSE(link.client->IsActive());
    // After shutdown the peer is inactive and sends are refused with 0.
    EXPECT_EQ(send(*link.client, {120}), 0u);

    ASSERT_TRUE(link.server.WaitForMessage(ID_DISCONNECTION_NOTIFICATION));
    const std::vector<GameTestServer::Message> messages = link.server.Messages();
    // The connection notice, the 50 messages and the disconnect: 52 entries, in that order.
    ASSERT_EQ(messages.size(), 52u);
    EXPECT_EQ(messages[0].Id(), ID_NEW_INCOMING_CONNECTION);
    for (uint8_t i = 0; i < 50; ++i)
        EXPECT_EQ(messages[1 + i].bytes, (Bytes{120, i}));
    // A plain shutdown closes with reason 0.
    EXPECT_EQ(messages[51].bytes, (Bytes{ID_DISCONNECTION_NOTIFICATION, 0}));
    EXPECT_TRUE(link.server.Clients().empty());
}

TEST(PeerInterface, StatisticsCountTheMessagesSent)
{
    Connected link;
    ASSERT_TRUE(link.ready);
    for (uint8_t i = 0; i < 10; ++i)
        ASSERT_NE(send(*link.client, {130, i}), 0u);
    ASSERT_TRUE(link.server.WaitForCount(130, 10));
    Statistics statistics;
    ASSERT_TRUE(link.client->GetStatistics(link.serverAddress(), statistics));
    const std::string text = StatisticsToString(statistics, 2);
    // Ten 2-byte messages give 10 messages and 20 bytes, so the byte count equals the payload
    // bytes.
    EXPECT_NE(text.find("Messages sent:                10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Bytes sent:                   20\n"), std::string::npos) << text;
}

TEST(PeerInterface, RefusesBadArguments)
{
    PeerInterface peer;
    // Connect before Startup is an invalid parameter.
    EXPECT_EQ(peer.Connect("127.0.0.1", 60000, kPassword, kPasswordLength), INVALID_PARAMETER);
    EXPECT_EQ(peer.Startup(0, SocketDescriptor()), INVALID_MAX_CONNECTIONS);
    EXPECT_EQ(peer.Startup(1, SocketDescriptor(0, "not an address")), INVALID_SOCKET_DESCRIPTORS);
    ASSERT_EQ(peer.Startup(1, SocketDescriptor()), STARTED);
    EXPECT_EQ(peer.Startup(1, SocketDescriptor()), ALREADY_STARTED);
    // After Startup, port 0, a negative password length and an empty host are each refused.
    EXPECT_EQ(peer.Connect("127.0.0.1", 0, kPassword, kPasswordLength), INVALID_PARAMETER);
    EXPECT_EQ(peer.Connect("127.0.0.1", 60000, kPassword, -1), INVALID_PARAMETER);
    EXPECT_EQ(peer.Connect("", 60000, kPassword, kPasswordLength), INVALID_PARAMETER);
    BitStream empty;
    // An empty stream is never sent, and a broadcast with nobody connected returns 0.
    EXPECT_EQ(peer.Send(&empty, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    EXPECT_EQ(send(peer, {100}), 0u);
}

} // namespace
