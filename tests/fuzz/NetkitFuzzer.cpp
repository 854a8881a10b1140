// What a hostile peer says to the kit besides the application's messages:
// a bare ENet host on loopback connects to a listening peer with the
// input's first four bytes as connect data, sends the parts that follow
// (see FuzzParts.h) as frames on the data channel, the control frames among
// them, and disconnects with the last four bytes as disconnect data. The
// peer's notices and messages are taken as the client takes them.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "netkit/Handshake.h"
#include "netkit/PeerInterface.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>

namespace {

constexpr char kPassword[] = "fuzz";
constexpr size_t kMaxFrames = 16;
constexpr auto kWait = std::chrono::milliseconds(300);

uint32_t word(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return value;
}

struct Link {
    Link()
    {
        enet_initialize();
        peer.SetIncomingPassword(kPassword, static_cast<int>(std::strlen(kPassword)));
        peer.SetMaximumIncomingConnections(4);
        if (peer.Startup(4, netkit::SocketDescriptor(0, "127.0.0.1")) != netkit::STARTED)
            return;
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        host = enet_host_create(&local, 1, 1, 0, 0);
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = peer.GetMyBoundAddress().port;
    }
    ~Link()
    {
        if (host)
            enet_host_destroy(host);
        peer.Shutdown(0);
    }

    // Services the bare host until an event of the type, a disconnect or
    // the end of the wait.
    bool waitFor(ENetEventType type)
    {
        const auto end = std::chrono::steady_clock::now() + kWait;
        ENetEvent event;
        while (std::chrono::steady_clock::now() < end) {
            if (enet_host_service(host, &event, 2) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            if (event.type == type)
                return true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                return false;
        }
        return false;
    }

    // Lets the peer answer for a moment.
    void settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        ENetEvent event;
        while (std::chrono::steady_clock::now() < end) {
            if (enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

    void drain()
    {
        while (netkit::Packet* packet = peer.Receive())
            peer.DeallocatePacket(packet);
    }

    netkit::PeerInterface peer;
    ENetHost* host = nullptr;
    ENetAddress server{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static Link link;
    if (!link.host)
        return 0;
    ENetPeer* remote = enet_host_connect(link.host, &link.server, 1, word(data, size, 0));
    if (!remote)
        return 0;
    if (link.waitFor(ENET_EVENT_TYPE_CONNECT)) {
        const std::vector<std::string_view> frames = engine::fuzz::splitParts(data + 4, size - 4, kMaxFrames);
        for (const std::string_view frame : frames) {
            if (frame.empty())
                continue;
            ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
            enet_peer_send(remote, 0, packet);
            enet_host_flush(link.host);
            link.drain();
        }
        link.settle();
        link.drain();
        enet_peer_disconnect(remote, word(data, size, size >= 8 ? size - 4 : 0));
        link.waitFor(ENET_EVENT_TYPE_DISCONNECT);
    }
    enet_peer_reset(remote);
    link.drain();
    return 0;
}
