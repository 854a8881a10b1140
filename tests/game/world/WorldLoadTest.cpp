#include "game/model/DepositPrototype.h"
#include "game/model/Effect.h"
#include "game/model/Flare.h"
#include "game/model/LocationPrototype.h"
#include "game/model/ObjectCompositePrototype.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/ParticleDrawing.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlayersName.h"
#include "tests/support/RecordingEntity.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldIndex.h"
#include "tools/passive/PassiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace object_model_testing;

namespace {

constexpr uint32_t kCrate = 3924;

// A world folder written for the test under a search path of its own.
class WorldLoadTest : public ObjectModelTest {
protected:
    WorldLoadTest()
    {
        AddRecords({PrototypeRecord("Object", kCrate, "Crate").Set("size", "80 80 80"),
                    PrototypeRecord("Flare", 30, "Lamp").Set("flags", "0"),
                    PrototypeRecord("Effect", 31, "Smoke").Set("flags", "0"),
                    PrototypeRecord("Deposit", 35, "Vein").Set("flags", "0")});
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    ~WorldLoadTest() override { engine::FileUtils::getInstance()->setSearchPaths(savedPaths); }

    void WritePassives(const std::string& folder, const std::vector<PassiveRecord>& records)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPassiveFile(records, bytes, error)) << error;
        dir.write("worlds/" + folder + "/PassiveEntities.bin", std::string(bytes.begin(), bytes.end()));
    }

    // A 4 x 4 height map of 100 + 8 × index: (h - 100) in world units, 40
    // at sample (1, 1).
    void WriteRamp(const std::string& folder)
    {
        std::string heights;
        for (int k = 0; k < 16; ++k) {
            heights.push_back(static_cast<char>(100 + 8 * k));
            heights.push_back(0);
        }
        dir.write("worlds/" + folder + "/Terrain.mz", heights);
    }

    World* Load(const std::string& folder)
    {
        EXPECT_TRUE(manager.LoadWorld(folder));
        world = manager.GetCurrentWorld();
        return world;
    }

    engine::testing::TempDir dir;
    std::vector<std::string> savedPaths;
};

TEST_F(WorldLoadTest, TheFilesOfTheFolderFillTheWorld)
{
    dir.write("worlds/Vale/World.xml", R"(<World>
        <WorldName Name="Green Vale"/>
        <WorldNation Nation="2" UseWorldNationOnly="5"/>
        <Terrain Use="1"><Size X="4" Y="4" DeltaHeight="100"/></Terrain>
        <Zones><Zone Type="None" Id="8" X2="10" Y2="10"/></Zones>
        <GlobalMap><Center X="9" Y="9"/></GlobalMap>
      </World>
      <Zones><Zone Type="None" Id="4" Name="Harbour" X2="100" Y2="50"/></Zones>
      <GlobalMap>
        <Center Y="300"/>
        <Limit X1="1" Y1="2" X2="3" Y2="x"/>
        <Marks><Mark Type="4" Name="Well" X="10" Y="20"/><Mark/></Marks>
      </GlobalMap>)");
    WriteRamp("Vale");
    const int32_t layer[] = {-65400, -65400, 400, 400, 200, 2, 2, 1, 0, 1, 1};
    dir.write("worlds/Vale/Layer.mz", std::string(reinterpret_cast<const char*>(layer), sizeof(layer)));
    WritePassives("Vale", {PassiveRecord("Object", kCrate, "first").Set("position", "100 100 0"),
                           PassiveRecord("empty", 0, ""),
                           PassiveRecord("Object", kCrate, "third").Set("position", "5000 5000 0"),
                           PassiveRecord("Object", kCrate, "outside").Set("position", "65530 0 0"),
                           PassiveRecord("Object", kCrate, "last").Set("position", "-100 -9000 0")});

    engine::testing::LogCapture capture;
    Load("Vale");
    EXPECT_EQ(world->GetWorldName(), "Green Vale");
    EXPECT_EQ(world->GetWorldNation(), 2);
    EXPECT_TRUE(world->UsesWorldNationOnly());
    EXPECT_EQ(world->GetWorldMaxLevel(), 0);
    // Only the "Zones" and "GlobalMap" beside "World" count; absent numbers
    // read 0.
    ASSERT_EQ(world->GetZones().GetZones().size(), 1u);
    EXPECT_EQ(world->GetZones().GetZones()[0]->name, "Harbour");
    EXPECT_EQ(world->GetZones().GetHighestId(), 4);
    const GlobalMapInfo& map = world->GetGlobalMap();
    EXPECT_EQ(map.centerX, 0);
    EXPECT_EQ(map.centerY, 300);
    EXPECT_EQ(map.limitX2, 3);
    EXPECT_EQ(map.limitY2, 0);
    ASSERT_EQ(map.marks.size(), 2u);
    EXPECT_EQ(map.marks[0].name, "Well");
    EXPECT_EQ(map.marks[0].y, 20);
    EXPECT_EQ(map.marks[1].type, 0);
    EXPECT_EQ(map.mapFolder, "worlds/Vale/map");

    EXPECT_EQ(world->GetLayerGrid().GetCells(), (std::vector<uint32_t>{0x1201, 0x200, 0x1201, 0x1201}));
    EXPECT_EQ(world->GetActivePositions().GetCellCount(), 4u);
    EXPECT_TRUE(world->GetTerrain().IsUsed());
    EXPECT_FLOAT_EQ(world->GetTerrain().GetHeight(-65400.0f + 200.0f, -65400.0f + 200.0f), 40.0f);

    // Handles count the empty slot; the entity outside the root stays out of
    // the index, logged, and the load goes on.
    Entity* third = world->GetEntities().FindLive(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetName(), "third");
    EXPECT_EQ(third->GetHandle(), 3u);
    EXPECT_NE(world->GetQuadtree().FindHolder(static_cast<Object*>(third)), nullptr);
    Entity* outside = world->GetEntities().FindLive(4);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(world->GetQuadtree().FindHolder(static_cast<Object*>(outside)), nullptr);
    EXPECT_NE(world->GetQuadtree().FindHolder(static_cast<Object*>(world->GetEntities().FindLive(5))), nullptr);
    bool logged = false;
    for (const std::string& line : capture.lines())
        logged = logged || line.find("QT::Add collideRes = 1") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(WorldLoadTest, MissingFilesLeaveTheDefaults)
{
    Load("Nowhere");
    EXPECT_EQ(world->GetWorldName(), "");
    EXPECT_EQ(world->GetGlobalMap().centerX, 512);
    EXPECT_EQ(world->GetGlobalMap().limitX2, 1023);
    EXPECT_EQ(world->GetWorldNation(), 3);
    EXPECT_FALSE(world->GetTerrain().IsUsed());
    EXPECT_EQ(world->GetLayerGrid().GetCellsX(), 655u);
    EXPECT_EQ(world->GetEntities().GetSize(), 0u);
    EXPECT_EQ(manager.GetCurrentWorldName(), "Nowhere");
}

TEST_F(WorldLoadTest, UnsafeFolderNamesLoadNothing)
{
    Load("Vale");
    World* before = world;
    const std::string names[] = {"../x", "a/b", "a\\b", "line\nbreak", "..", std::string(512, 'a'),
                                 std::string("nul\0x", 5)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        engine::testing::LogCapture capture;
        EXPECT_FALSE(manager.LoadWorld(name));
        EXPECT_EQ(manager.GetCurrentWorld(), before);
        EXPECT_EQ(manager.GetCurrentWorldName(), "Vale");
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    EXPECT_TRUE(manager.LoadWorld(std::string(511, 'a')));
    EXPECT_TRUE(WorldManager::IsSafeFolderName("Green Vale.2"));
}

TEST_F(WorldLoadTest, TheStepTicksNearbyObjectsOfTheTickingKindsAndRebuildsAfter50Units)
{
    WritePassives("Vale", {PassiveRecord("Flare", 30, "lamp").Set("position", "100 100 0"),
                           PassiveRecord("Effect", 31, "smoke").Set("position", "200 100 0"),
                           PassiveRecord("Deposit", 35, "vein").Set("position", "300 100 0"),
                           PassiveRecord("Flare", 30, "far").Set("position", "20000 100 0")});
    Load("Vale");
    ASSERT_EQ(world->GetEntities().GetSize(), 4u);
    std::vector<Object*> all;
    world->GetQuadtree().Query({-65536.0f, -65536.0f, 0.0f}, {65536.0f, 65536.0f, 0.0f}, all);
    ASSERT_EQ(all.size(), 4u);
    manager.GetView().viewCentre = {0.0f, 0.0f, 0.0f};
    // The list starts empty with its centre at the origin: the first step at
    // the origin does not rebuild it.
    manager.Tick();
    EXPECT_TRUE(world->GetTickList().empty());

    const auto names = [&] {
        std::vector<std::string> list;
        for (Object* object : world->GetTickList())
            list.push_back(object->GetName());
        return list;
    };
    manager.GetView().viewCentre = {30.0f, 0.0f, 0.0f};
    manager.Tick();
    EXPECT_TRUE(world->GetTickList().empty());
    manager.GetView().viewCentre = {60.0f, 0.0f, 0.0f};
    manager.Tick();
    EXPECT_EQ(names(), (std::vector<std::string>{"lamp", "smoke"}));

    // Deleted objects stay listed until the next rebuild but get no tick.
    ASSERT_EQ(world->GetTickList().size(), 2u);
    Effect* smoke = static_cast<Effect*>(world->GetTickList()[1]);
    world->DeleteEntity(smoke);
    manager.Tick();
    EXPECT_EQ(world->GetTickList().size(), 2u);
}

TEST_F(WorldLoadTest, ASecondWorldReplacesTheFirstWithItsGlobalEntities)
{
    Load("Vale");
    const EntityPrototype* global = AddActive(PrototypeRecord("Active", 40, "Tower").Set("flags", "0x1"));
    Entity* tower = world->CreateEntity(global, 0);
    ASSERT_NE(tower, nullptr);
    Load("Other");
    EXPECT_EQ(manager.GetEntities().GetSize(), 0u);
    EXPECT_EQ(manager.GetCurrentWorldName(), "Other");
}

// Particles that collide with the world meet the loaded terrain, and no
// ground once the world is gone.
TEST_F(WorldLoadTest, TheTerrainIsTheParticlesGroundWhileItsWorldIsLoaded)
{
    dir.write("worlds/Vale/World.xml", R"(<World><Terrain Use="1"><Size X="4" Y="4"/></Terrain></World>)");
    WriteRamp("Vale");
    Toolkit().ready = true;
    ParticlesInit();
    ParticleScriptLoad("drop { emitter_rate 1 emitter_life infinite life 10 minspeed 10 direction 0 0 -1 "
                       "collision world die }");
    // One particle born 1 unit above the map's zero, where the ground of
    // sample (1, 1) stands at 40.
    const auto survivors = [] {
        ParticleEmitter* emitter = ParticleEmitterFind(ParticleEmitterCreate(ParticleEffectGet("drop")));
        EmitterPosition at{-65400.0f + 200.0f, -65400.0f + 200.0f, 1.0f};
        emitter->Update(1000, &at);
        at.stopSpawning = 1;
        emitter->Update(1000, &at);
        return emitter->liveCount;
    };
    Load("Vale");
    EXPECT_EQ(survivors(), 0);
    // A world without ground, and no world at all: nothing collides.
    Load("Other");
    EXPECT_EQ(survivors(), 1);
    Load("Vale");
    manager.UnloadWorlds();
    EXPECT_EQ(survivors(), 1);
    ParticlesFreeAll();
    DrawQueueFree();
    Toolkit().ready = false;
}

TEST(WorldManagerTicks, MillisecondsBecomeWholeTicks)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 1}, {39, 1}, {40, 1}, {79, 1}, {80, 2}, {4000, 100}};
    for (const auto& [ms, ticks] : cases)
        EXPECT_EQ(MsToTicks(ms), ticks) << ms;
}

} // namespace

namespace {

// The sample world loaded as the client loads it, for the checks of its
// data's coherence.
class SampleWorldData : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({"resources/"});
        manager.LoadPrototypes();
        ASSERT_TRUE(manager.LoadWorld("Sample"));
        world = manager.GetCurrentWorld();
    }
    void TearDown() override
    {
        manager.UnloadWorlds();
        engine::FileUtils::getInstance()->setSearchPaths(saved);
    }

    std::vector<std::string> saved;
    WorldManager manager;
    World* world = nullptr;
};

// The walk grid is the island: the heightmap reaches well past it on every
// side; the land, above the sea floor and on a part of the ground texture
// that is not the sea's, reaches a cell beyond the grid on every side, so
// that a robot on the grid's outermost cells stands on the beach; farther
// out the ground is the sea floor, painted as water, wherever the player can
// see or click.
TEST_F(SampleWorldData, TheWalkGridIsTheIslandAndTheSeaLiesAllRoundIt)
{
    const Terrain& terrain = world->GetTerrain();
    LayerGrid& grid = world->GetLayerGrid();
    const float cell = static_cast<float>(terrain.GetCellSize());
    const float mapEndX = Terrain::kOrigin + cell * static_cast<float>(terrain.GetSizeX() - 1);
    const float mapEndY = Terrain::kOrigin + cell * static_cast<float>(terrain.GetSizeY() - 1);
    const float x0 = static_cast<float>(grid.GetOriginX());
    const float y0 = static_cast<float>(grid.GetOriginY());
    const float x1 = x0 + static_cast<float>(grid.GetWidth());
    const float y1 = y0 + static_cast<float>(grid.GetHeight());
    const float gridCell = static_cast<float>(grid.GetCellSize());
    // What the player sees round the island at the default camera and more.
    constexpr float kSeaAround = 3000.0f;
    EXPECT_GE(mapEndX, x1 + kSeaAround);
    EXPECT_GE(mapEndY, y1 + kSeaAround);
    EXPECT_LE(Terrain::kOrigin, x0 - kSeaAround);

    // The heightmap's samples as the file holds them, in world units; the
    // sea floor is the lowest.
    std::ifstream file("resources/worlds/Sample/Terrain.mz", std::ios::binary);
    const std::vector<char> heights((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int sizeX = terrain.GetSizeX();
    ASSERT_EQ(heights.size(), size_t{2} * terrain.GetSizeX() * terrain.GetSizeY());
    const auto sample = [&](int i, int j) {
        const size_t at = 2 * (static_cast<size_t>(i) + static_cast<size_t>(j) * sizeX);
        const int raw = static_cast<uint8_t>(heights[at]) | static_cast<uint8_t>(heights[at + 1]) << 8;
        return static_cast<float>(raw - terrain.GetDeltaHeight()) * terrain.GetHeightScale();
    };
    float sea = 1e9f;
    for (int j = 0; j < terrain.GetSizeY(); ++j)
        for (int i = 0; i < sizeX; ++i)
            sea = std::min(sea, sample(i, j));

    // The texture spread once over the heightmap (rows bottom up in GL, a
    // JPEG's rows turned over); water is blue over red and green.
    engine::Image texture;
    ASSERT_TRUE(texture.initWithImageFile("resources/textures/ground.jpg"));
    const auto water = [&](float x, float y) {
        const float u = (x - Terrain::kOrigin) / cell / static_cast<float>(terrain.GetSizeY());
        const float v = (y - Terrain::kOrigin) / cell / static_cast<float>(terrain.GetSizeX());
        const int column = std::clamp(static_cast<int>(u * texture.getWidth()), 0, texture.getWidth() - 1);
        const int row = texture.getHeight() - 1 - std::clamp(static_cast<int>(v * texture.getHeight()), 0, texture.getHeight() - 1);
        const size_t bytes = static_cast<size_t>(texture.getDataLen()) / (static_cast<size_t>(texture.getWidth()) * texture.getHeight());
        const unsigned char* p = texture.getData() + (static_cast<size_t>(row) * texture.getWidth() + column) * bytes;
        return p[2] > p[0] + 40 && p[2] > p[1] + 20;
    };
    // Land: not painted as water, and the terrain cell under the point has
    // all four corners above the sea floor.
    const auto land = [&](float x, float y) {
        const int i = static_cast<int>((x - Terrain::kOrigin) / cell);
        const int j = static_cast<int>((y - Terrain::kOrigin) / cell);
        return !water(x, y) && x < mapEndX && y < mapEndY && sample(i, j) > sea && sample(i + 1, j) > sea &&
               sample(i, j + 1) > sea && sample(i + 1, j + 1) > sea;
    };

    // Every cell of the grid and every neighbour of it, to its far side:
    // the grid's rectangle grown by a cell, every 50 units.
    constexpr float kStep = 50.0f;
    int points = 0;
    std::vector<std::string> wet;
    for (float y = y0 - gridCell + kStep / 2.0f; y < y1 + gridCell; y += kStep) {
        for (float x = x0 - gridCell + kStep / 2.0f; x < x1 + gridCell; x += kStep) {
            ++points;
            if (!land(x, y))
                wet.push_back(std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        }
    }
    EXPECT_GT(points, 10000);
    EXPECT_TRUE(wet.empty()) << wet.size() << " points of the sea or its floor, the first at " << wet.front()
                             << ", the last at " << wet.back();
    // Rings round the grid, from four cells out, past the beach: the sea,
    // from six on the sea floor.
    for (const float out : {800.0f, 1200.0f}) {
        for (float along = 0.0f; along <= 1.0f; along += 1.0f / 64.0f) {
            const float x = x0 + along * (x1 - x0);
            const float y = y0 + along * (y1 - y0);
            for (const auto& [px, py] : {std::pair{x, y0 - out}, {x, y1 + out}, {x0 - out, y}, {x1 + out, y}}) {
                SCOPED_TRACE(testing::Message() << px << " " << py);
                EXPECT_EQ(grid.GetCellAtWorld(static_cast<int32_t>(px), static_cast<int32_t>(py)), nullptr);
                EXPECT_TRUE(water(px, py));
                if (out >= 1200.0f) {
                    EXPECT_EQ(terrain.GetHeight(px, py), sea);
                }
            }
        }
    }
}

// Whatever blocks the walk grid is drawn where it blocks, and whatever the
// world places is drawn: every cell that cannot be walked lies under a
// placed object, or a part of one, whose prototype has a model; every object
// the world places (but the one inside the gate) has one.
TEST_F(SampleWorldData, EveryBlockedCellIsUnderADrawnObjectAndEveryPlacedObjectIsDrawn)
{
    struct Footprint {
        float x0, y0, x1, y1;
    };
    std::vector<Footprint> drawn;
    const auto add = [&](const ObjectPrototype& prototype, const engine::Vec3& at) {
        const engine::Vec3& size = prototype.GetSize();
        drawn.push_back({at.x - size.x / 2.0f, at.y - size.y / 2.0f, at.x + size.x / 2.0f, at.y + size.y / 2.0f});
    };
    EntityStorage& table = world->GetEntities();
    int placed = 0;
    for (size_t i = 0; i < table.GetSize(); ++i) {
        Entity* entity = table.GetAt(i);
        if (!entity || entity->IsContained())
            continue;
        ++placed;
        const EntityPrototype* prototype = entity->GetPrototype();
        ASSERT_NE(prototype, nullptr);
        SCOPED_TRACE(testing::Message() << "handle " << entity->GetHandle() << " " << prototype->GetName());
        ASSERT_TRUE(prototype->IsA(ObjectPrototype::kCode));
        const engine::Vec3 at = static_cast<const Object*>(entity)->GetPosition();
        if (prototype->IsA(ObjectCompositePrototype::kCode)) {
            const auto& parts = static_cast<const ObjectCompositePrototype*>(prototype)->GetParts();
            EXPECT_FALSE(parts.empty());
            for (const CompositePart& part : parts) {
                const auto* piece = dynamic_cast<const ObjectPrototype*>(GetPrototypeById(part.prototypeId));
                ASSERT_NE(piece, nullptr) << part.prototypeId;
                EXPECT_NE(piece->GetModel(), 0u) << piece->GetName();
                for (const CompositePlacement& placement : part.placements)
                    add(*piece, at + placement.position);
            }
        } else {
            EXPECT_NE(static_cast<const ObjectPrototype*>(prototype)->GetModel(), 0u);
            add(*static_cast<const ObjectPrototype*>(prototype), at);
        }
    }
    EXPECT_GT(placed, 10);

    LayerGrid& grid = world->GetLayerGrid();
    int blocked = 0;
    for (uint32_t cy = 0; cy < grid.GetCellsY(); ++cy) {
        for (uint32_t cx = 0; cx < grid.GetCellsX(); ++cx) {
            if (*grid.GetCell(cx, cy) & LayerGrid::kGround)
                continue;
            ++blocked;
            float x = 0.0f;
            float y = 0.0f;
            grid.CellToWorld(cx, cy, x, y);
            const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](const Footprint& f) {
                return f.x0 <= x && x <= f.x1 && f.y0 <= y && y <= f.y1;
            });
            EXPECT_TRUE(covered) << "nothing drawn on the blocked cell " << cx << " " << cy;
        }
    }
    EXPECT_GT(blocked, 20);
}

// Whatever the world draws a name over (a deposit's label, a city's, a
// robot's) shows a name a player reads, not an identifier: the thing's own
// name, else its prototype's, so every prototype of those kinds too, as a
// server places them without names of their own.
TEST_F(SampleWorldData, EveryPlacedThingThatShowsItsNameShowsAPlayersName)
{
    const auto named = [](const EntityPrototype& prototype) {
        return prototype.IsA(DepositPrototype::kCode) || prototype.IsA(RobotPrototype::kCode) ||
               (prototype.IsA(LocationPrototype::kCode) &&
                static_cast<const LocationPrototype&>(prototype).GetLocationType() == LocationPrototype::kTypeCity);
    };
    int shown = 0;
    EntityStorage& table = world->GetEntities();
    for (size_t i = 0; i < table.GetSize(); ++i) {
        const Entity* entity = table.GetAt(i);
        if (!entity || !entity->GetPrototype() || !named(*entity->GetPrototype()))
            continue;
        ++shown;
        EXPECT_TRUE(game::testing::IsPlayersName(entity->GetDisplayName())) << "handle " << entity->GetHandle() << ": \""
                                                        << entity->GetDisplayName() << "\"";
    }
    EXPECT_GT(shown, 0);
    std::vector<const EntityPrototype*> prototypes;
    manager.GetPrototypes().CollectAll(prototypes);
    for (const EntityPrototype* prototype : prototypes) {
        if (named(*prototype)) {
            EXPECT_TRUE(game::testing::IsPlayersName(prototype->GetName())) << prototype->GetId() << ": \"" << prototype->GetName() << "\"";
        }
    }
}

TEST(SampleWorld, LoadsWithHillsAWalkableTownAndEveryPassiveEntityIndexed)
{
    const std::vector<std::string> saved = engine::FileUtils::getInstance()->getSearchPaths();
    engine::FileUtils::getInstance()->setSearchPaths({"resources/"});
    {
        WorldManager manager;
        manager.LoadPrototypes();
        engine::testing::LogCapture capture;
        ASSERT_TRUE(manager.LoadWorld("Sample"));
        World* world = manager.GetCurrentWorld();
        EXPECT_EQ(world->GetWorldName(), "Sample Vale");
        const Terrain& terrain = world->GetTerrain();
        ASSERT_TRUE(terrain.IsUsed());
        EXPECT_EQ(terrain.GetCellSize(), 500);
        // Hills: the ground rises and falls around the town, inland of the
        // island's beach.
        float lowest = 1e9f;
        float highest = -1e9f;
        for (float x = -2400.0f; x <= 2100.0f; x += 250.0f) {
            const float h = terrain.GetHeight(x, 500.0f);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
        EXPECT_GT(highest - lowest, 50.0f);
        EXPECT_GE(lowest, 0.0f);
        // A ray from above finds the ground (the world sets DeltaHeight).
        engine::Vec3 hit;
        EXPECT_GT(terrain.IntersectRay({0.0f, 0.0f, 800.0f}, {0.0f, 0.0f, -1.0f}, hit), 0.0f);
        EXPECT_NEAR(hit.z, terrain.GetHeight(0.0f, 0.0f), 1.0f);

        LayerGrid& grid = world->GetLayerGrid();
        EXPECT_EQ(grid.GetCellsX(), 30u);
        EXPECT_EQ(grid.GetCellsY(), 20u);
        EXPECT_EQ(*grid.GetCell(0, 0) & 0x201u, 0x201u);
        EXPECT_EQ(*grid.GetCell(11, 5) & 0x1u, 0u);
        // The first visibility pass asked for the mesh around the origin:
        // its sample, though the layer grid starts elsewhere than the map.
        EXPECT_TRUE(terrain.IsJobRunning());
        const Terrain::Window window = terrain.GetWindow();
        const int32_t originSample = static_cast<int32_t>(-Terrain::kOrigin) / terrain.GetCellSize();
        EXPECT_LE(window.x0, originSample);
        EXPECT_GT(window.x0 + window.width, originSample);
        EXPECT_LE(window.y0, originSample);
        EXPECT_GT(window.y0 + window.height, originSample);

        size_t entities = 0;
        for (size_t i = 0; i < world->GetEntities().GetSize(); ++i)
            entities += world->GetEntities().GetAt(i) != nullptr;
        EXPECT_GT(entities, 5u);
        // All but the sleeper inside the gate.
        EXPECT_EQ(game::testing::IndexedObjects(*world).size(), entities - 1);
        for (const std::string& line : capture.lines())
            EXPECT_EQ(line.find("QT::"), std::string::npos) << line;

        // Unloaded with a global entity alive, the passive entities in
        // their table and the first mesh job still out: the sanitizers
        // watch the teardown.
        constexpr int32_t kSpareId = 3998;
        ASSERT_EQ(GetPrototypeById(kSpareId), nullptr);
        std::vector<game::testing::EntityEventRecord> events;
        manager.GetPrototypes().Store(std::make_unique<game::testing::RecordingPrototype<RobotPrototype, Robot>>(
            kSpareId, EntityPrototype::kFlagGlobal, &events));
        ASSERT_NE(world->CreateEntityById(kSpareId, 0), nullptr);
        ASSERT_TRUE(terrain.IsJobRunning());
        manager.UnloadWorlds();
        EXPECT_EQ(manager.GetCurrentWorld(), nullptr);
        EXPECT_EQ(manager.GetEntities().GetSize(), 0u);
        EXPECT_EQ(events.back().type, kEntityDeleted);

        // The first visibility pass looks around the start point it is
        // given: here the town's north-west corner.
        const engine::Vec3 start(-2800.0f, 1800.0f, 0.0f);
        ASSERT_TRUE(manager.LoadWorld("Sample", start));
        const Terrain& ground = manager.GetCurrentWorld()->GetTerrain();
        const Terrain::Window around = ground.GetWindow();
        const int32_t sampleX = static_cast<int32_t>(start.x - Terrain::kOrigin) / ground.GetCellSize();
        const int32_t sampleY = static_cast<int32_t>(start.y - Terrain::kOrigin) / ground.GetCellSize();
        EXPECT_LE(around.x0, sampleX);
        EXPECT_GT(around.x0 + around.width, sampleX);
        EXPECT_LE(around.y0, sampleY);
        EXPECT_GT(around.y0 + around.height, sampleY);
        EXPECT_LT(around.x0, window.x0);
        EXPECT_GT(around.y0, window.y0);
    }
    engine::FileUtils::getInstance()->setSearchPaths(saved);
}

} // namespace
