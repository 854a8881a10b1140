// The object model's bulk paths against plain baselines, round by round in
// turns: loading the prototype file against reading it and taking the same
// fields in one flat pass (aim at most 3x); creating, deleting and releasing
// 10,000 entities against new and delete of the same objects kept in a
// vector (aim at most 2x); and finding an entity by server id among 10,000
// (a scan, once per message) against a hash lookup.

#include "game/model/AbstractFactory.h"
#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/FileUtils.h"

#include "bench/BenchFolder.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kPrototypeCount = 3999;
constexpr int kEntityCount = 10000;
constexpr int kLookups = 1000;

// 3,999 active prototypes of the usual shape: a name, the object part, and
// three animations and two sounds.
std::vector<PrototypeRecord> SampleRecords()
{
    std::vector<PrototypeRecord> records;
    for (int id = 1; id <= kPrototypeCount; ++id) {
        PrototypeRecord record("Active", static_cast<uint32_t>(id), "Prototype_" + std::to_string(id));
        record.Set("model", std::to_string(id % 300))
            .Set("size", "120 80 60")
            .Set("animation", "\"Stay\" 0 30 1 0")
            .Set("animation", "\"Walk\" 30 60 2 0")
            .Set("animation", "\"Death\" 60 90 1 0")
            .Set("sound", "\"Shot\" 3 0")
            .Set("sound", "\"Death\" 4 0");
        records.push_back(std::move(record));
    }
    return records;
}

// The prototype file of the run, in a temporary folder.
class SampleFile {
public:
    SampleFile() { _folder.write("worlds/EntityPrototypes.bin", recordFileBytes(SampleRecords(), BuildPrototypeFile)); }

private:
    BenchFolder _folder;
};

// The same fields, taken in one pass into flat records.
struct FlatRecord {
    uint32_t id;
    std::string name;
    uint32_t flags;
    uint32_t objectWords[4];
    uint8_t objectBytes[2];
    float extent[6];
    int32_t durability;
    std::string text;
    int32_t animations[4][4];
    int32_t sounds[4][2];
    uint32_t tail[3];
    uint8_t blocking;
};

void ReadFlat(FileBuffer& file, std::vector<FlatRecord>& records)
{
    uint32_t count = 0;
    file.Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0;
        if (!file.Read(code))
            return;
        FlatRecord& r = records.emplace_back();
        file.Read(r.id);
        file.ReadString(r.name);
        file.Read(r.flags);
        file.Read(r.objectWords[0]);
        file.Read(r.objectWords[1]);
        file.Read(r.objectWords[2]);
        file.Read(r.objectBytes);
        file.Read(r.objectWords[3]);
        file.Read(r.extent);
        file.Read(r.durability);
        file.ReadString(r.text);
        std::string name;
        uint32_t n = 0;
        file.Read(n);
        for (uint32_t a = 0; a < n; ++a) {
            file.ReadString(name);
            file.Read(r.animations[a & 3]);
        }
        file.Read(n);
        for (uint32_t s = 0; s < n; ++s) {
            file.ReadString(name);
            file.Read(r.sounds[s & 3]);
        }
        file.Read(r.tail);
        file.Read(r.blocking);
    }
}

// The store's load in turns with the flat pass, each starting empty.
void BM_LoadPrototypes(benchmark::State& state)
{
    PrototypesManager& store = AbstractFactory::GetInstance().GetPrototypesManager();
    std::vector<FlatRecord> records;
    runPairs(
        state,
        [&store] {
            store.Clear();
            return timeCall([&store] { store.Load("EntityPrototypes.bin"); });
        },
        [&records] {
            records.clear();
            records.shrink_to_fit();
            return timeCall([&records] {
                FileBuffer file;
                file.Load("worlds/EntityPrototypes.bin");
                ReadFlat(file, records);
                benchmark::DoNotOptimize(records.data());
            });
        });
    if (!GetPrototypeById(kPrototypeCount))
        state.SkipWithError("the prototypes did not load");
    else if (records.size() != kPrototypeCount)
        state.SkipWithError("the flat pass did not read every record");
}

// A world with one global active prototype.
struct Scene {
    Scene()
    {
        auto active = std::make_unique<ActivePrototype>();
        active->SetId(10);
        prototype = active.get();
        manager.GetPrototypes().Store(std::move(active));
        manager.LoadWorld("bench");
        world = manager.GetCurrentWorld();
    }
    WorldManager manager;
    World* world = nullptr;
    const EntityPrototype* prototype = nullptr;
};

// The world's entities in turns with new and delete of the same objects.
void BM_CreateDeleteEntities(benchmark::State& state)
{
    Scene scene;
    std::vector<Entity*> entities;
    entities.reserve(kEntityCount);
    runPairs(
        state,
        [&scene, &entities] {
            return timeCall([&scene, &entities] {
                for (int i = 0; i < kEntityCount; ++i)
                    entities.push_back(scene.world->CreateEntity(scene.prototype, 0));
                for (Entity* entity : entities)
                    scene.world->DeleteEntity(entity);
                scene.manager.GetEntities().ReleasePending();
                entities.clear();
            });
        },
        [&entities] {
            return timeCall([&entities] {
                for (int i = 0; i < kEntityCount; ++i)
                    entities.push_back(new Active);
                for (Entity* entity : entities)
                    delete entity;
                entities.clear();
                benchmark::ClobberMemory();
            });
        });
}

// Server ids spread over the table as a message stream would ask for them.
std::vector<int32_t> LookupIds()
{
    std::vector<int32_t> ids;
    uint32_t state = 1;
    for (int i = 0; i < kLookups; ++i) {
        state = state * 1103515245u + 12345u;
        ids.push_back(1000 + static_cast<int32_t>((state >> 8) % kEntityCount));
    }
    return ids;
}

// The manager's lookup in turns with a hash map of the same entities.
void BM_FindEntityById(benchmark::State& state)
{
    Scene scene;
    std::unordered_map<int32_t, Entity*> byId;
    for (int i = 0; i < kEntityCount; ++i) {
        Entity* entity = scene.world->CreateEntity(scene.prototype, 0);
        entity->SetServerId(1000 + i);
        byId.emplace(1000 + i, entity);
    }
    const std::vector<int32_t> ids = LookupIds();
    const auto scan = [&scene, &ids] {
        for (const int32_t id : ids)
            benchmark::DoNotOptimize(scene.manager.FindEntityById(id));
    };
    const auto hashLookup = [&byId, &ids] {
        for (const int32_t id : ids) {
            const auto found = byId.find(id);
            benchmark::DoNotOptimize(found == byId.end() ? nullptr : found->second);
        }
    };
    runPairs(
        state, [&scan] { return timeWarmCall(scan); }, [&hashLookup] { return timeWarmCall(hashLookup); });
}

// Two sides of 0.2 s each per repetition.
void objectModelArgs(benchmark::internal::Benchmark* b)
{
    b->Apply(pairArgs)->MinTime(0.4)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LoadPrototypes)->Apply(objectModelArgs);
BENCHMARK(BM_CreateDeleteEntities)->Apply(objectModelArgs);
BENCHMARK(BM_FindEntityById)->Apply(objectModelArgs);

} // namespace

int main(int argc, char** argv)
{
    SampleFile sample;
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Prototype file", "BM_LoadPrototypes", "load / read and flat pass (aim <= 3)", "load",
                            "read and flat pass");
        reporter.printRatio("10,000 entities", "BM_CreateDeleteEntities",
                            "create, delete and release / new and delete (aim <= 2)", "create, delete and release",
                            "new and delete");
        reporter.printRatio("Entity by server id among 10,000", "BM_FindEntityById", "scan / hash lookup", "scan",
                            "hash lookup");
        AbstractFactory::DestroyInstance();
    });
}
