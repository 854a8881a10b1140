// Reliable 64-byte messages from a client to a server on loopback, through
// netkit and through ENet on its own, batch by batch in turns; prints
// netkit's messages per second as a share of raw ENet's (the target is at
// least 0.8).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"

#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Seven repetitions, set after pairArgs so they replace its five; set-up waits up to 10 seconds
// for each connection.
constexpr int kRepetitions = 7;
constexpr int kBatch = 2000;
constexpr size_t kMessageBytes = 64;
constexpr auto kSetUpWait = std::chrono::seconds(10);

// Built once in a function-local static, so both pairs send the same bytes: byte i is i * 7 cut to
// 8 bits (40 gives 280, kept as 24), and byte 0 is then overwritten.
const uint8_t* payload()
{
    static const auto bytes = [] {
        std::array<uint8_t, kMessageBytes> message{};
        for (size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<uint8_t>(i * 7);
        message[0] = 104;
        return message;
    }();
    return bytes.data();
}

// Two ENet hosts, the server serviced by a thread of its own that counts
// what arrives, the client by the benchmark's thread.
class RawPair {
public:
    RawPair()
    {
        enet_initialize();
        // The zeroed address gives port 0, so the system picks the server's port, which
        // enet_socket_get_address reads back for the client. On failure no thread starts and
        // connected() stays false.
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        _server = enet_host_create(&address, 4, 1, 0, 0);
        _client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!_server || !_client || enet_socket_get_address(_server->socket, &address) != 0)
            return;
        _peer = enet_host_connect(_client, &address, 1, 0);
        // The handshake needs both hosts serviced, so the server thread starts first; the client
        // is then serviced in 5 ms steps until CONNECT arrives or kSetUpWait passes.
        _thread = std::thread([this] { ServeUntilStopped(); });
        const auto end = std::chrono::steady_clock::now() + kSetUpWait;
        ENetEvent event;
        while (!_connected && std::chrono::steady_clock::now() < end) {
            if (enet_host_service(_client, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                _connected = true;
        }
    }

    ~RawPair()
    {
        // Joined before the hosts are destroyed, as the thread services _server until it sees
        // _stop.
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        if (_client)
            enet_host_destroy(_client);
        if (_server)
            enet_host_destroy(_server);
    }

    bool connected() const { return _connected; }

    void SendBatch()
    {
        // The target counts from what has arrived so far, so earlier batches don't matter: with
        // 4,000 received the target is 6,000. enet_peer_send only queues; servicing the client
        // sends the queue and takes the acknowledgements until the server thread has counted the
        // whole batch.
        const uint64_t target = _received + kBatch;
        for (int i = 0; i < kBatch; ++i)
            enet_peer_send(_peer, 0, enet_packet_create(payload(), kMessageBytes, ENET_PACKET_FLAG_RELIABLE));
        ENetEvent event;
        while (_received < target) {
            if (enet_host_service(_client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

private:
    void ServeUntilStopped()
    {
        ENetEvent event;
        while (!_stop) {
            // The 1 ms timeout bounds how long a stop waits; only RECEIVE events are counted.
            if (enet_host_service(_server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                ++_received;
            }
        }
    }

    ENetHost* _server = nullptr;
    ENetHost* _client = nullptr;
    ENetPeer* _peer = nullptr;
    std::thread _thread;
    // Both cross threads: the server thread reads _stop and increments _received, while the
    // benchmark's thread sets one and reads the other.
    std::atomic<bool> _stop{false};
    std::atomic<uint64_t> _received{0};
    bool _connected = false;
};

// The same through two netkit peers; the benchmark's thread sends and takes
// the server's packets.
class KitPair {
public:
    KitPair()
    {
        // Port 0 lets the system choose; the port actually bound is read back for Connect.
        if (_server.Startup(4, netkit::SocketDescriptor(0, "127.0.0.1")) != netkit::STARTED
            || _client.Startup(1, netkit::SocketDescriptor()) != netkit::STARTED)
            return;
        _server.SetMaximumIncomingConnections(1);
        const uint16_t port = _server.GetMyBoundAddress().port;
        if (_client.Connect("127.0.0.1", port, "", 0) != netkit::CONNECTION_ATTEMPT_STARTED)
            return;
        _stream.Write(reinterpret_cast<const char*>(payload()), kMessageBytes);
        const auto end = std::chrono::steady_clock::now() + kSetUpWait;
        while (!_connected && std::chrono::steady_clock::now() < end) {
            if (netkit::Packet* packet = _client.Receive()) {
                // Set from each client packet's first byte, so the wait ends at the acceptance;
                // any other packet is just freed.
                _connected = packet->data[0] == netkit::ID_CONNECTION_REQUEST_ACCEPTED;
                _client.DeallocatePacket(packet);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The server's notice of the new client.
        while (netkit::Packet* packet = _server.Receive())
            _server.DeallocatePacket(packet);
    }

    bool connected() const { return _connected; }

    void SendBatch()
    {
        for (int i = 0; i < kBatch; ++i)
            _client.Send(&_stream, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                         netkit::UNASSIGNED_SYSTEM_ADDRESS, true);
        // Any packet the server hands out counts toward the batch.
        int received = 0;
        while (received < kBatch) {
            netkit::Packet* packet = _server.Receive();
            if (!packet) {
                // As the raw server's thread waits in its service call.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            _server.DeallocatePacket(packet);
            ++received;
        }
    }

private:
    netkit::PeerInterface _server;
    netkit::PeerInterface _client;
    netkit::BitStream _stream;
    bool _connected = false;
};

// A batch through netkit in turns with one through raw ENet.
void BM_Loopback64(benchmark::State& state)
{
    // Both connections are made on the first call, outside any timing, and reused by every
    // repetition; if either failed, each run is skipped.
    static RawPair raw;
    static KitPair kit;
    if (!raw.connected() || !kit.connected()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // netkit is side a and raw ENet side b, so "ratio" is netkit's time over ENet's: 25 ms against
    // 20 ms per batch gives 1.25.
    runPairs(
        state, [] { return timeCall([] { kit.SendBatch(); }); }, [] { return timeCall([] { raw.SendBatch(); }); });
}

BENCHMARK(BM_Loopback64)->Apply(pairArgs)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        // Compare::Rate inverts each ratio, so 1.25 prints as 0.8, netkit's rate as a share of
        // ENet's.
        reporter.printRatio("Loopback 64-byte reliable messages per second", "BM_Loopback64", "netkit / raw ENet",
                            "netkit", "raw ENet", PairReporter::Compare::Rate);
    });
}
