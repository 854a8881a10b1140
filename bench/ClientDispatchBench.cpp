// The client's receive and dispatch pass over 2,000 waiting messages against
// a plain loop that takes the same packets from netkit and reads their ids,
// batch by batch in turns; prints the pass's time as a multiple of the plain
// loop's (the target is at most 2). First 16-byte messages with no world
// loaded; then "robot walk" messages with the sample world loaded, 200
// robots in it, plus 0, 1,000 and 10,000 more: every walk is for a robot of
// the world, the ids scattered over all of them, so that each message finds
// its robot (parked in a location: the walk is dropped once it is found).
// The cost per message must not grow with the world (flat within 1.5x from 0
// to 10,000 more).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"

#include "bench/SampleClient.h"

#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"

#include "engine/platform/FileUtils.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

constexpr int kRepetitions = 7;
constexpr int kBatch = 2000;
constexpr uint32_t kMessageBytes = 16;
constexpr char kPassword[] = "korvant-bench-key";
constexpr auto kSetUpWait = std::chrono::seconds(10);
// The robots' server ids, from the first on; the robots every world holds.
constexpr int32_t kFirstRobotId = 1000;
constexpr size_t kBaseRobots = 200;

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
        netkit::BitStream message;
        message.Write(reinterpret_cast<const char*>(bytes), kMessageBytes);
        _messages.push_back(std::move(message));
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

    // A batch waiting in the client's kit: the messages in turn.
    void Fill()
    {
        for (int i = 0; i < kBatch; ++i) {
            const netkit::BitStream& message = _messages[static_cast<size_t>(i) % _messages.size()];
            _server.Send(&message, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, _clientAddress, false);
        }
        while (peer().GetWaitingPacketCount() < static_cast<size_t>(kBatch))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // The sample world with the player and the base robots.
    bool LoadSampleWorld(std::string& error)
    {
        if (!PlaceSamplePlayer(*GlobalClient, _player, error))
            return false;
        PrototypesManager& prototypes = GlobalClient->worldManager.GetPrototypes();
        _robotPrototype = FirstPrototypeOfKind(prototypes, Kind::kRobot);
        const EntityPrototype* town = FirstPrototypeOfKind(prototypes, Kind::kLocation);
        _town = town ? _player.world->CreateEntity(town, 0) : nullptr;
        if (!_robotPrototype || !_town) {
            error = "the sample set has no robot or location";
            return false;
        }
        _town->SetServerId(kFirstRobotId - 1);
        return Populate(0);
    }

    // Robots in the world up to the base ones and the count more, each with
    // the next server id, parked in the town; from now on walks for them in
    // a scattered order, written as the server writes them.
    bool Populate(size_t more)
    {
        ItemPlace inTown;
        inTown.container = _town->GetHandle();
        while (_robots.size() < kBaseRobots + more) {
            auto* robot = static_cast<Robot*>(_player.world->CreateEntity(_robotPrototype, 0));
            if (!robot)
                return false;
            robot->SetServerId(kFirstRobotId + static_cast<int32_t>(_robots.size()));
            robot->SetPlace(inTown);
            _robots.push_back(robot);
        }
        _messages.clear();
        uint32_t state = 1;
        for (int i = 0; i < kBatch; ++i) {
            state = state * 1103515245u + 12345u;
            RobotWalkMessage walk;
            walk.entityId = static_cast<uint32_t>(kFirstRobotId) + (state >> 8) % static_cast<uint32_t>(_robots.size());
            walk.direction = static_cast<uint8_t>(i % 8);
            walk.speed = 300;
            netkit::BitStream message;
            walk.Write(message);
            _messages.push_back(std::move(message));
        }
        return true;
    }

private:
    std::string _folder;
    netkit::PeerInterface _server;
    netkit::SystemAddress _clientAddress;
    std::vector<netkit::BitStream> _messages;
    SamplePlayer _player;
    const EntityPrototype* _robotPrototype = nullptr;
    Entity* _town = nullptr;
    std::vector<Robot*> _robots;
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

// The same pass over 2,000 walks, the sample world holding the argument's
// number of robots besides its own entities and the base robots.
void BM_DispatchInWorld(benchmark::State& state)
{
    ConnectedClient& client = connection();
    static bool s_loaded = false;
    static std::string s_error;
    if (!client.connected())
        s_error = "no loopback connection";
    else if (!s_loaded && s_error.empty()) {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        s_loaded = client.LoadSampleWorld(s_error);
    }
    if (s_error.empty() && !client.Populate(static_cast<size_t>(state.range(0))))
        s_error = "no robot made";
    if (!s_error.empty()) {
        state.SkipWithError(s_error.c_str());
        return;
    }
    BM_Dispatch2000(state);
}

// The sizes in ascending order: each adds robots to those already there.
BENCHMARK(BM_DispatchInWorld)->Arg(0)->Arg(1000)->Arg(10000)->Apply(pairArgs)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Receive and dispatch of 2,000 16-byte messages", "BM_Dispatch2000",
                            "client pass / plain loop", "client pass", "plain loop");
        PairReporter::Spread base;
        const bool haveBase = reporter.spread("BM_DispatchInWorld/0", "a_ms", &base);
        for (const char* size : {"0", "1000", "10000"}) {
            const std::string name = std::string("BM_DispatchInWorld/") + size;
            reporter.printRatio(std::string("2,000 walks, the sample world with 200 robots plus ") + size, name,
                                "client pass / plain loop", "client pass", "plain loop");
            PairReporter::Spread pass;
            if (haveBase && reporter.spread(name, "a_ms", &pass) && base.median > 0.0)
                std::printf("  per message %.1f ns (median), %.2fx the world without robots\n",
                            pass.median * 1e6 / kBatch, pass.median / base.median);
        }
    });
}
