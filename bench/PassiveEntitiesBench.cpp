// The object model's world-loading and drawing paths against plain
// baselines, measured in turns: loading a passive-entities file of 50,000
// records into a world (a world change waits for it) against reading the
// same file and taking the same fields in one flat pass (aim at most 3x);
// and preparing the model instances of 5,000 moved static objects against
// building the same matrices with Mat4 directly (aim at most 1.5x). The
// static objects come from a passive-entities file, as a world's scenery
// does: made one by one instead, they would lie wherever the heap left holes
// after the loads before, and the figure would tell the order of the
// benchmarks rather than the preparation.

#include "game/model/AbstractFactory.h"
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/math/Mat4.h"

#include "bench/BenchFolder.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "tools/passive/PassiveWriter.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 50000;
constexpr int kObjects = 5000;

constexpr uint32_t kTree = 200;
constexpr uint32_t kGate = 300;
constexpr uint32_t kLamp = 202;

// A world's scenery: trees and rocks with their own orientation, gates and
// crates with contents, and lamps, spread over the map.
std::vector<PassiveRecord> SampleRecords()
{
    std::vector<PassiveRecord> records;
    records.reserve(kRecords);
    uint32_t state = 1;
    for (int i = 0; i < kRecords; ++i) {
        state = state * 1103515245u + 12345u;
        const float x = static_cast<float>(static_cast<int>(state >> 8) % 120000 - 60000);
        const float y = static_cast<float>(static_cast<int>(state >> 4) % 120000 - 60000);
        const std::string position = std::to_string(x) + " " + std::to_string(y) + " 0";
        if (i % 10 == 9) {
            records.push_back(PassiveRecord("Active", kGate, "Gate " + std::to_string(i))
                                  .Set("position", position)
                                  .Set("durability", "1000")
                                  .Set("contents", "0 0"));
        } else if (i % 10 == 8) {
            records.push_back(PassiveRecord("Flare", kLamp, "").Set("position", position).Set("flare_value", "3"));
        } else {
            records.push_back(PassiveRecord("Object", kTree, "")
                                  .Set("position", position)
                                  .Set("x_axis", "0.7071 0.7071 0")
                                  .Set("y_axis", "-0.7071 0.7071 0"));
        }
    }
    return records;
}

std::vector<PrototypeRecord> SamplePrototypes()
{
    return {PrototypeRecord("Object", kTree, "Tree").Set("size", "120 120 600"),
            PrototypeRecord("Active", kGate, "Gate").Set("flags", "0x140").Set("size", "400 60 300"),
            PrototypeRecord("Flare", kLamp, "Lamp").Set("size", "40 40 40")};
}

engine::Vec3 PositionOf(int i, int frame)
{
    return {static_cast<float>(i % 100) * 50.0f + static_cast<float>(frame % 7), static_cast<float>(i / 100) * 50.0f,
            0.0f};
}

// The trees that the drawing benchmark moves, on a grid, all turned the same
// way.
std::vector<PassiveRecord> StaticObjectRecords()
{
    std::vector<PassiveRecord> records;
    records.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        const engine::Vec3 p = PositionOf(i, 0);
        records.push_back(PassiveRecord("Object", kTree, "")
                              .Set("position", std::to_string(p.x) + " " + std::to_string(p.y) + " 0")
                              .Set("x_axis", "0.8944 0.4472 0")
                              .Set("y_axis", "-0.4472 0.8944 0"));
    }
    return records;
}

// The passive-entities files of the run, in a temporary folder. They have
// names of their own: loading the world "Bench" finds no passive entities of
// its own, so each round loads a file once into an empty world.
constexpr const char* kSceneryFile = "Scenery";
constexpr const char* kStaticObjectsFile = "StaticObjects";

class SampleFile {
public:
    SampleFile()
    {
        _folder.write(WorldManager::MakeWorldPath("Bench", kSceneryFile) + ".bin",
                      recordFileBytes(SampleRecords(), BuildPassiveFile));
        _folder.write(WorldManager::MakeWorldPath("Bench", kStaticObjectsFile) + ".bin",
                      recordFileBytes(StaticObjectRecords(), BuildPassiveFile));
    }

private:
    BenchFolder _folder;
};

// The world manager with the scenery's prototypes.
struct Scene {
    Scene()
    {
        const std::vector<uint8_t> bytes = recordFileBytes(SamplePrototypes(), BuildPrototypeFile);
        FileBuffer file;
        file.Assign(bytes.data(), bytes.size());
        manager.GetPrototypes().Read(file);
        manager.LoadWorld("Bench");
    }
    WorldManager manager;
};

// The same fields, taken in one pass into flat records.
struct FlatEntity {
    uint32_t code;
    std::string name;
    uint32_t flags;
    uint32_t prototype;
    float placement[12];
    uint32_t activeWords[2];
    std::string text;
    uint32_t place[5];
    std::vector<uint32_t> contents;
    uint32_t flareValue;
};

void ReadFlat(FileBuffer& file, std::vector<FlatEntity>& entities)
{
    uint32_t count = 0;
    file.Read(count);
    entities.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        FlatEntity& e = entities.emplace_back();
        if (!file.Read(e.code))
            return;
        uint32_t skipped = 0;
        file.ReadString(e.name);
        file.Read(e.flags);
        file.Read(skipped);
        file.Read(e.prototype);
        file.Read(e.placement);
        if (e.code == Kind::kFlare) {
            file.Read(e.flareValue);
        } else if (e.code == Kind::kActive) {
            file.Read(e.activeWords);
            file.ReadString(e.text);
            file.Read(e.place);
            uint32_t contents = 0;
            file.Read(contents);
            e.contents.resize(contents);
            for (uint32_t& handle : e.contents)
                file.Read(handle);
        }
    }
}

// Loading the file into a fresh world in turns with the flat pass; the
// teardown of the previous round's world and records is not timed.
void BM_LoadPassiveEntities(benchmark::State& state)
{
    Scene scene;
    const std::string path = WorldManager::MakeWorldPath("Bench", kSceneryFile);
    std::vector<FlatEntity> entities;
    bool failed = false;
    runPairs(
        state,
        [&] {
            scene.manager.LoadWorld("Bench");
            World* world = scene.manager.GetCurrentWorld();
            const SideTime time = timeCall([&] { world->LoadPassiveEntities(path); });
            failed = failed || world->GetEntities().GetSize() != kRecords;
            return time;
        },
        [&] {
            entities.clear();
            entities.shrink_to_fit();
            const SideTime time = timeCall([&] {
                FileBuffer file;
                file.Load(path + ".bin");
                ReadFlat(file, entities);
                benchmark::DoNotOptimize(entities.data());
            });
            failed = failed || entities.size() != kRecords;
            return time;
        });
    if (failed)
        state.SkipWithError("a side did not read every record");
}

// A view a little above the ground, looking along y.
Matrix4x4 ViewMatrix()
{
    Matrix4x4 view = kIdentityMatrix;
    const float eye[3] = {0.0f, -3000.0f, 800.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    MatrixLookAt(view.data(), eye, target, up);
    return view;
}

// The baseline's placement of an object.
struct Placement {
    engine::Vec3 position;
    engine::Vec3 axes[3];
    float scale[3];
};

// View times the placement, the axis columns scaled.
void BuildMatrix(const engine::Mat4& view, const Placement& p, engine::Mat4& out)
{
    engine::Mat4 model;
    for (int c = 0; c < 3; ++c) {
        model.m[4 * c] = p.axes[c].x;
        model.m[4 * c + 1] = p.axes[c].y;
        model.m[4 * c + 2] = p.axes[c].z;
        model.m[4 * c + 3] = 0.0f;
    }
    model.m[12] = p.position.x;
    model.m[13] = p.position.y;
    model.m[14] = p.position.z;
    model.m[15] = 1.0f;
    engine::Mat4::multiply(view, model, &out);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r)
            out.m[4 * c + r] *= p.scale[c];
    }
}

// 5,000 static objects of the world, every one moved before each frame, in
// turns with the same matrices built with Mat4; the moves are not timed.
void BM_PrepareMovedObjects(benchmark::State& state)
{
    Scene scene;
    World* world = scene.manager.GetCurrentWorld();
    world->LoadPassiveEntities(WorldManager::MakeWorldPath("Bench", kStaticObjectsFile));
    std::vector<Object*> objects;
    for (size_t i = 0; i < world->GetEntities().GetSize(); ++i) {
        if (Entity* entity = world->GetEntities().GetAt(i); entity && entity->IsObject())
            objects.push_back(static_cast<Object*>(entity));
    }
    if (objects.size() != kObjects) {
        state.SkipWithError("the static objects' file did not load");
        return;
    }
    std::vector<Placement> placements(kObjects);
    for (Placement& p : placements) {
        p.axes[0] = {0.8944f, 0.4472f, 0.0f};
        p.axes[1] = {-0.4472f, 0.8944f, 0.0f};
        p.axes[2] = {0.0f, 0.0f, 1.0f};
        p.scale[0] = p.scale[1] = p.scale[2] = 1.0f;
    }
    std::vector<engine::Mat4> matrices(kObjects);
    const Matrix4x4 view = ViewMatrix();
    engine::Mat4 viewMat4;
    std::copy(view.begin(), view.end(), viewMat4.m);
    int objectFrame = 0;
    int matrixFrame = 0;
    runPairs(
        state,
        [&] {
            ++objectFrame;
            for (int i = 0; i < kObjects; ++i)
                objects[static_cast<size_t>(i)]->StorePosition(PositionOf(i, objectFrame));
            world->EmptyModelBatches();
            const SideTime time = timeCall([&] {
                for (Object* object : objects)
                    object->PrepareRender(view.data(), false, true);
            });
            benchmark::DoNotOptimize(objects.back()->GetModelInstance().transforms[0].data());
            return time;
        },
        [&] {
            ++matrixFrame;
            for (int i = 0; i < kObjects; ++i)
                placements[static_cast<size_t>(i)].position = PositionOf(i, matrixFrame);
            const SideTime time = timeCall([&] {
                for (int i = 0; i < kObjects; ++i)
                    BuildMatrix(viewMat4, placements[static_cast<size_t>(i)], matrices[static_cast<size_t>(i)]);
            });
            benchmark::DoNotOptimize(matrices.data());
            return time;
        });
}

BENCHMARK(BM_LoadPassiveEntities)->Apply(pairArgs);
BENCHMARK(BM_PrepareMovedObjects)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    // A round's buffers (the file, the flat records) would otherwise come
    // from fresh pages in some rounds and not in others.
    keepFreedMemory();
    SampleFile sample;
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("50,000 passive entities (aim <= 3)", "BM_LoadPassiveEntities",
                            "load into a world / read and flat pass", "load", "flat pass");
        reporter.printRatio("5,000 moved static objects (aim <= 1.5)", "BM_PrepareMovedObjects",
                            "PrepareRender / Mat4 matrices", "PrepareRender", "Mat4");
        AbstractFactory::DestroyInstance();
    });
}
