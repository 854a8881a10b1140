// A busy world as the player's client lives it: the client loaded on the
// sample resources (interface, prototypes, sprite sheets, world resources),
// in the game on the sample world with the "Game" panel and the world view
// open, against a scripted server on loopback that has created N robots in
// the town and sends, on its own 40 ms tick, a "robot walk" for every robot
// (each walking a small square) and ten chat lines a second. Frames run as
// the main loop runs them, 60 to the second of game time: the scheduler, the
// client's update (receive, dispatch, ticks), then the draw of the dialogs
// and the world. The server's messages of a frame are in the client's kit
// before the frame starts. A walk waits while its robot is still showing the
// step before (the interface releases a robot a tick after it arrived), so
// walks queue up; every repetition starts with an empty queue and runs two
// seconds of game time. Counter "thread_ms": the main thread's CPU per
// frame (median over the frames of a repetition; "mean_ms", "max_ms"
// besides, and "queued", the walks waiting at the end). Target: median at
// most 16 ms with 1,000 robots; reported at 200, 500 and 1,000. Run under
// Xvfb with LP_NUM_THREADS=2.
//
// The robots stand on the inner cells of the world's layer grid and walk a
// cell a tick, from a cell's centre to the next one's, so that a square from
// any of them stays on the grid; a robot whose walks the client dropped (its
// queue is bounded) strays from its square, but the client keeps every step
// on the grid. A repetition fails if a robot stands off the grid at its end.

#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/ChatMessages.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/render3d/FogShaders.h"
#include "game/model/GameSettings.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/model/Entity.h"
#include "game/model/LayerGrid.h"
#include "game/model/Object.h"
#include "game/world/Terrain.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"
#include "tests/support/GameTestServer.h"
#include "tests/support/ServerMessageScript.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLCall.h"
#include "netkit/PeerInterface.h"

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

using game::testing::Created;
using game::testing::NewPlace;

// A cell of the world, or a place in a holder.
NewPlace At(uint16_t x, uint16_t y)
{
    NewPlace place;
    place.cellX = x;
    place.cellY = y;
    return place;
}

NewPlace In(uint32_t holder)
{
    NewPlace place;
    place.inWorld = false;
    place.holderId = holder;
    return place;
}

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kPassword[] = "korvant-bench-key";
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kServerTickSeconds = 0.04;
constexpr double kChatSeconds = 0.1;
constexpr int kFramesPerRepetition = 120;
constexpr uint32_t kPlayerRobot = 7;
constexpr uint32_t kPlayerHero = 1007;
constexpr uint32_t kFirstRobot = 20000;
// A small square: east, north, west, south. A robot starts it at any of
// the four, so it reaches a cell to either side of where it stands.
constexpr uint8_t kSquare[4] = {2, 0, 6, 4};

// Draws the client's dialogs (and through the game panel the world) in the
// scene, as the main screen's draw does.
class ClientNode : public engine::Node {
public:
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { DrawClient(); }
};

struct Bench {
    SceneWindow window;
    std::string folder;
    std::unique_ptr<GameTestServer> server;
    netkit::SystemAddress address;
    std::vector<uint32_t> robots;
    // The layer grid the client loaded for the world.
    LayerGrid* grid = nullptr;
    double serverClock = 0.0;
    double nextTick = 0.0;
    double nextChat = 0.0;
    int serverTicks = 0;
    int chatLines = 0;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

Client& client()
{
    return *GlobalClient;
}

netkit::BitStream Stream(const game::testing::MessageBytes& bytes)
{
    netkit::BitStream stream;
    stream.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    return stream;
}

template <typename Record>
netkit::BitStream Stream(const Record& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    return stream;
}

// Until the client's kit holds the count of messages, or the deadline.
bool AwaitPackets(size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (client().peer && client().peer->GetWaitingPacketCount() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return client().peer != nullptr;
}

// Network and main-thread work only, until done or the deadline.
bool PumpUntil(const std::function<bool()>& done)
{
    engine::Scheduler* scheduler = bench().window.director->getScheduler();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        scheduler->update(0.0f);
        if (client().peer) {
            client().ReceivePackets();
            client().DispatchPackets();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the server sends in the game time of one frame: on each of its ticks
// a walk for every robot, and a chat line every 100 ms. Returns the count.
size_t ServerFrame(bool busy)
{
    Bench& b = bench();
    b.serverClock += kFrameSeconds;
    size_t sent = 0;
    while (b.nextTick <= b.serverClock) {
        b.nextTick += kServerTickSeconds;
        ++b.serverTicks;
        if (!busy)
            continue;
        for (size_t i = 0; i < b.robots.size(); ++i) {
            RobotWalkMessage walk;
            walk.entityId = b.robots[i];
            walk.direction = kSquare[(static_cast<size_t>(b.serverTicks) + i) % 4];
            // A cell a tick: the step ends on the next cell's centre, where
            // a longer one would pass it and leave the grid from its edge.
            walk.speed = static_cast<int32_t>(b.grid->GetCellSize());
            b.server->Send(Stream(walk), b.address);
            ++sent;
        }
    }
    while (b.nextChat <= b.serverClock) {
        b.nextChat += kChatSeconds;
        if (!busy || b.robots.empty())
            continue;
        ChatLineMessage line;
        line.senderId = b.robots[static_cast<size_t>(b.chatLines) % b.robots.size()];
        line.line.kind = ChatMessage::kLine;
        line.line.channel = 2;
        line.line.text = "line " + std::to_string(++b.chatLines) + " of the town's chatter, as players write it";
        b.server->Send(Stream(line), b.address);
        ++sent;
    }
    return sent;
}

// One frame of the main loop.
void ClientFrame()
{
    Bench& b = bench();
    b.window.director->getScheduler()->update(kFrameSeconds);
    UpdateClient(kFrameSeconds);
    b.window.drawFrame();
}

// A frame with the server's messages of its game time waiting; the main
// thread's CPU of the frame alone (the GL driver finishes it outside).
double TimedFrame(bool busy)
{
    const size_t sent = ServerFrame(busy);
    if (sent && !AwaitPackets(sent)) {
        bench().error = "the server's messages did not arrive";
        return 0.0;
    }
    const double begin = threadCpuSeconds();
    ClientFrame();
    const double spent = threadCpuSeconds() - begin;
    engine::glcall::finish();
    return spent;
}

bool StartClient()
{
    Bench& b = bench();
    b.folder = (std::filesystem::temp_directory_path() / "korvant-bench-busy").string() + "/";
    std::filesystem::remove_all(b.folder);
    std::filesystem::create_directories(b.folder + "data/");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(b.folder + "data/");
    files->setSearchPaths({KORVANT_RESOURCES});
    engine::UserDefault::destroyInstance();
    InstallUserDefaultData();
    engine::UserDefault::getInstance()->setBoolForKey("DisableSound", true);
    WindowWidth = kWidth;
    WindowHeight = kHeight;

    auto* node = new ClientNode;
    node->autorelease();
    b.window.scene->addChild(node);
    RendererInit();
    GlobalClient = new Client;
    if (!StartClientSession()) {
        b.error = "the client does not load";
        return false;
    }
    OnClientLoaded();
    if (!PumpUntil([] { return client().runState == 3; })) {
        b.error = "the start menu does not open";
        return false;
    }

    b.server = std::make_unique<GameTestServer>(kPassword);
    if (!b.server->Start()) {
        b.error = "the server does not start";
        return false;
    }
    ClientConfig& config = client().config;
    std::strcpy(config.address, "127.0.0.1");
    config.port = b.server->Port();
    config.connectionPassword = kPassword;
    if (!ConnectClient() || !PumpUntil([] { return client().connectionState == 1; })
        || !b.server->WaitForClient(&b.address)) {
        b.error = "the client does not connect";
        return false;
    }
    return true;
}

// The hero ready in the sample world, the player's robot in the town, and
// the game entered, as the login screen and the server play it.
bool EnterGame()
{
    Bench& b = bench();
    Interface& view = client().interface;
    view.worldName = "Sample";
    client().connectionState = 3;
    if (!ResetGameView(0)) {
        b.error = "the game view does not reset";
        return false;
    }
    b.server->Send(Stream(Created(kPlayerRobot, game::testing::kScout, [](netkit::BitStream& out) {
                       game::testing::WriteRobotState(out, "Player", At(12, 8));
                   })),
                   b.address);
    b.server->Send(Stream(Created(kPlayerHero, game::testing::kPilot, [](netkit::BitStream& out) {
                       game::testing::WriteHeroState(out, In(kPlayerRobot), 1000);
                   })),
                   b.address);
    EnteredGameMessage entered;
    entered.heroId = kPlayerHero;
    netkit::BitStream out;
    entered.Write(out);
    GameSettings().WriteToStream(out, 1000, 2000);
    b.server->Send(out, b.address);
    if (!PumpUntil([] { return client().connectionState == 4 && client().dialogManager.IsOpen("Game"); })) {
        b.error = "the game is not entered";
        return false;
    }
    World* world = client().worldManager.GetCurrentWorld();
    // Inner cells are needed for the squares.
    if (!world || world->GetLayerGrid().GetCellsX() < 3 || world->GetLayerGrid().GetCellsY() < 3) {
        b.error = "the world has no layer grid to walk on";
        return false;
    }
    b.grid = &world->GetLayerGrid();
    return true;
}

// The robots whose position lies outside the layer grid.
size_t RobotsOffGrid()
{
    Bench& b = bench();
    size_t off = 0;
    for (uint32_t id : b.robots) {
        const Entity* robot = client().worldManager.FindEntityById(static_cast<int32_t>(id));
        if (!robot || !robot->IsObject())
            continue;
        const engine::Vec3& at = static_cast<const Object*>(robot)->GetPosition();
        if (!b.grid->GetCellAtWorld(Entity::ParamToInt(at.x), Entity::ParamToInt(at.y)))
            ++off;
    }
    return off;
}

// Frames without walks until every model, texture and the terrain are in.
bool Settle()
{
    Bench& b = bench();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int quiet = 0;
    while (quiet < 30) {
        if (std::chrono::steady_clock::now() > deadline) {
            b.error = "the world does not settle";
            return false;
        }
        TimedFrame(false);
        const World* world = client().worldManager.GetCurrentWorld();
        const Terrain* terrain = world ? &world->GetTerrain() : nullptr;
        const bool ready = terrain && ModelLoadsInFlight() == 0 && !terrain->IsJobRunning()
            && !terrain->IsUploadPending() && client().receiveQueue.empty();
        quiet = ready ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Robots created by the server up to the count, each on the next inner cell
// of the grid (the sample town's has 28 x 18: one or two robots a cell).
bool AddRobots(size_t count)
{
    Bench& b = bench();
    if (!b.error.empty())
        return false;
    const uint32_t columns = b.grid->GetCellsX() - 2;
    const uint32_t rows = b.grid->GetCellsY() - 2;
    size_t sent = 0;
    for (size_t i = b.robots.size(); i < count; ++i) {
        const uint32_t id = kFirstRobot + static_cast<uint32_t>(i);
        const auto x = static_cast<uint16_t>(1 + i % columns);
        const auto y = static_cast<uint16_t>(1 + (i / columns) % rows);
        const std::string name = "Robot " + std::to_string(i + 1);
        b.server->Send(Stream(Created(id, game::testing::kScout,
                                      [&](netkit::BitStream& out) { game::testing::WriteRobotState(out, name, At(x, y)); })),
                       b.address);
        b.robots.push_back(id);
        ++sent;
    }
    const uint32_t last = b.robots.empty() ? 0 : b.robots.back();
    if (!PumpUntil([last] { return last == 0 || client().worldManager.FindEntityById(static_cast<int32_t>(last)); })) {
        b.error = "the robots are not created";
        return false;
    }
    return Settle();
}

void BM_BusyWorld(benchmark::State& state)
{
    Bench& b = bench();
    if (b.error.empty())
        AddRobots(static_cast<size_t>(state.range(0)));
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    // Every repetition starts with nothing queued.
    client().ClearPacketQueue();
    std::vector<double> frames;
    frames.reserve(kFramesPerRepetition);
    for (auto _ : state) {
        const double spent = TimedFrame(true);
        state.SetIterationTime(spent);
        frames.push_back(spent * 1000.0);
    }
    const size_t queued = client().receiveQueue.size();
    if (!b.error.empty() || frames.empty()) {
        state.SkipWithError(b.error.empty() ? "no frame" : b.error.c_str());
        return;
    }
    // A robot off the grid takes no walk: the frames would measure fewer.
    if (const size_t off = RobotsOffGrid()) {
        b.error = std::to_string(off) + " robots stand off the layer grid";
        state.SkipWithError(b.error.c_str());
        return;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["thread_ms"] = sorted[sorted.size() / 2];
    state.counters["mean_ms"] = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    state.counters["max_ms"] = sorted.back();
    state.counters["queued"] = static_cast<double>(queued);
}

// The counts in ascending order: each adds robots to those already there.
BENCHMARK(BM_BusyWorld)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kFramesPerRepetition)
    ->Repetitions(kPairRepetitions);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    Bench& b = bench();
    if (b.window.open("bench_busy_world", kWidth, kHeight, &b.error) && StartClient())
        EnterGame();
    if (!b.error.empty())
        std::fprintf(stderr, "bench_busy_world: %s\n", b.error.c_str());

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        for (const char* count : {"200", "500", "1000"}) {
            const std::string name = std::string("BM_BusyWorld/") + count;
            PairReporter::Spread median;
            PairReporter::Spread mean;
            PairReporter::Spread queued;
            if (!reporter.spread(name, "thread_ms", &median) || !reporter.spread(name, "mean_ms", &mean)
                || !reporter.spread(name, "queued", &queued)) {
                std::printf("busy world, %s robots: no complete run\n", count);
                continue;
            }
            std::printf("busy world, %s robots: main-thread CPU per frame, median %.2f / %.2f / %.2f ms, mean "
                        "%.2f / %.2f / %.2f ms (min / median / max of %zu runs); walks queued at the end %.0f\n",
                        count, median.min, median.median, median.max, mean.min, mean.median, mean.max, median.count,
                        queued.median);
        }
        if (!b.error.empty())
            std::fprintf(stderr, "bench_busy_world: %s\n", b.error.c_str());
        if (GlobalClient) {
            ShutdownGame();
            SpriteSheetManager::DestroyInstance();
        }
        if (b.server)
            b.server->Stop();
        if (b.window.director) {
            FreeWorldRenderGroups();
            b.window.director->end();
            b.window.director->mainLoop();
        }
        std::error_code ec;
        std::filesystem::remove_all(b.folder, ec);
    });
}
