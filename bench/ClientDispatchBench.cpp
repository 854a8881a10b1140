// The client's receive and dispatch pass over 2,000 waiting 16-byte messages
// against a plain loop that takes the same packets from netkit and reads
// their ids, batch by batch in turns; prints the pass's time as a multiple
// of the plain loop's (the target is at most 2).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"

#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"

#include "engine/platform/FileUtils.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kRepetitions = 7;
constexpr int kBatch = 2000;
constexpr uint32_t kMessageBytes = 16;
constexpr char kPassword[] = "korvant-bench-key";
constexpr auto kSetUpWait = std::chrono::seconds(10);

// A client connected to a server peer on loopback; the server fills the
// client's kit with a batch before each measured pass.
class ConnectedClient {
public:
    ConnectedClient()
    {
        char pattern[] = "/tmp/korvant-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        _folder = std::string(pattern) + "/";
        engine::FileUtils::getInstance()->setWritablePath(_folder);
        InstallUserDefaultData();

        if (_server.Startup(4, netkit::SocketDescriptor(0, "127.0.0.1")) != netkit::STARTED)
            return;
        _server.SetMaximumIncomingConnections(1);
        _server.SetIncomingPassword(kPassword, static_cast<int>(std::strlen(kPassword)));

        GlobalClient = new Client;
        ClientConfig& config = GlobalClient->config;
        std::strcpy(config.address, "127.0.0.1");
        config.port = _server.GetMyBoundAddress().port;
        config.connectionPassword = kPassword;
        if (!ConnectClient())
            return;
        const auto end = std::chrono::steady_clock::now() + kSetUpWait;
        while (GlobalClient->connectionState != 1 && std::chrono::steady_clock::now() < end) {
            GlobalClient->ReceivePackets();
            GlobalClient->DispatchPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (netkit::Packet* packet = _server.Receive()) {
            if (packet->length > 0 && packet->data[0] == netkit::ID_NEW_INCOMING_CONNECTION)
                _clientAddress = packet->systemAddress;
            _server.DeallocatePacket(packet);
        }

        uint8_t bytes[kMessageBytes];
        for (uint32_t i = 0; i < kMessageBytes; ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + 1);
        // "robot walk", as the server sends many of them.
        bytes[0] = 104;
        _message.Write(reinterpret_cast<const char*>(bytes), kMessageBytes);
    }

    ~ConnectedClient()
    {
        ShutdownGame();
        _server.Shutdown(100);
        std::error_code ec;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ec);
    }

    bool connected() const { return GlobalClient && GlobalClient->connectionState == 1; }
    netkit::PeerInterface& peer() { return *GlobalClient->peer; }

    // A batch waiting in the client's kit.
    void Fill()
    {
        for (int i = 0; i < kBatch; ++i)
            _server.Send(&_message, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, _clientAddress, false);
        while (peer().GetWaitingPacketCount() < static_cast<size_t>(kBatch))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

private:
    std::string _folder;
    netkit::PeerInterface _server;
    netkit::SystemAddress _clientAddress;
    netkit::BitStream _message;
};

ConnectedClient& connection()
{
    static ConnectedClient s_connection;
    return s_connection;
}

// A batch through the client's pass in turns with one through the plain
// loop; each side's batch is sent before its timing starts.
void BM_Dispatch2000(benchmark::State& state)
{
    ConnectedClient& client = connection();
    if (!client.connected()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    netkit::PeerInterface& peer = client.peer();
    runPairs(
        state,
        [&client] {
            client.Fill();
            return timeCall([] {
                GlobalClient->ReceivePackets();
                GlobalClient->DispatchPackets();
            });
        },
        [&client, &peer] {
            client.Fill();
            return timeCall([&peer] {
                while (netkit::Packet* packet = peer.Receive()) {
                    benchmark::DoNotOptimize(packet->data[0]);
                    peer.DeallocatePacket(packet);
                }
            });
        });
}

BENCHMARK(BM_Dispatch2000)->Apply(pairArgs)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Receive and dispatch of 2,000 16-byte messages", "BM_Dispatch2000",
                            "client pass / plain loop", "client pass", "plain loop");
    });
}
