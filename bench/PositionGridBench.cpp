// The position grid's rectangle query against testing every object's
// position: 10,000 global objects spread at random over a 20,000-unit
// square of the default grid (200-unit cells), asked for the visible ones
// in a 3,000-unit square about the middle, as the world's culling asks
// every frame (aim at most 0.2x).

#include "game/model/ActivePositionDispatcher.h"
#include "game/model/ActivePrototype.h"
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kObjectCount = 10000;
constexpr float kSpread = 20000.0f;
constexpr float kQuery = 3000.0f;

// A world's entities of one global active prototype, in a grid of their own
// and in a plain vector.
struct Scene {
    Scene()
    {
        auto active = std::make_unique<ActivePrototype>();
        active->SetId(10);
        const EntityPrototype* prototype = active.get();
        manager.GetPrototypes().Store(std::move(active));
        manager.LoadWorld("bench");
        World* world = manager.GetCurrentWorld();
        grid.Bind(&layer);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-kSpread / 2.0f, kSpread / 2.0f);
        for (int i = 0; i < kObjectCount; ++i) {
            auto* object = static_cast<Object*>(world->CreateEntity(prototype, 0));
            object->StorePosition({coordinate(random), coordinate(random), 0.0f});
            grid.Add(object);
            objects.push_back(object);
        }
    }
    WorldManager manager;
    LayerGrid layer;
    ActivePositionDispatcher grid;
    std::vector<Object*> objects;
};

void BM_CollectVisible(benchmark::State& state)
{
    static Scene scene;
    std::vector<Object*> found;
    found.reserve(kObjectCount);
    const float x0 = -kQuery / 2.0f;
    const float x1 = kQuery / 2.0f;
    const auto grid = [&] {
        found.clear();
        scene.grid.CollectVisible(x0, x0, x1, x1, found);
        benchmark::DoNotOptimize(found.data());
    };
    const auto scan = [&] {
        found.clear();
        for (Object* object : scene.objects) {
            const engine::Vec3& p = object->GetPosition();
            if (p.x >= x0 && p.x <= x1 && p.y >= x0 && p.y <= x1)
                found.push_back(object);
        }
        benchmark::DoNotOptimize(found.data());
    };
    runPairs(state, [&grid] { return timeWarmCall(grid); }, [&scan] { return timeWarmCall(scan); });
}

BENCHMARK(BM_CollectVisible)->Apply(pairArgs)->MinTime(0.4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    return runPairedBenchmarks(argc, argv, [](const PairReporter& reporter) {
        reporter.printRatio("Visible objects in 3,000 units among 10,000", "BM_CollectVisible",
                            "grid query / position scan (aim <= 0.2)", "grid query", "position scan");
    });
}
