/*
 * Owns the client's global entity table, the environments, the robot name map and a list of worlds
 * whose first entry is the current one. Construction installs the manager as the process-wide
 * instance and plugs a forwarding context into the object model. Destruction deletes live entities
 * through their worlds before the worlds go, then uninstalls both. LoadWorld checks the folder
 * name, unloads everything, builds a world from its files in a fixed order and primes the area
 * around the start point. Tick sends the tick event to the ticking kinds, releases deleted
 * entities and steps the current world.
 */
#include "game/world/WorldManager.h"

#include "game/model/AbstractFactory.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/base/XmlHelpers.h"
#include "game/model/Object.h"
#include "game/model/Robot.h"
#include "game/world/NightEnvironment.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/world/SkyBoxEnvironment.h"
#include "game/world/World.h"

#include "engine/base/Log.h"

#include <tinyxml2.h>

namespace {

// Set by every constructor, and cleared only by the destructor of the manager it still points at.
WorldManager* g_worldManager = nullptr;

// A long-lived empty name, so GetCurrentWorldName can return a reference when no world is loaded.
const std::string kNoName;

// The object model's view of a world manager.
class ManagerWorldContext final : public WorldContextSource {
public:
    explicit ManagerWorldContext(WorldManager& manager)
        : _manager(manager)
    {
    }

    EntityStorage& GetGlobalEntities() const override { return _manager.GetEntities(); }
    EntityWorld* GetCurrentWorld() const override { return _manager.GetCurrentWorld(); }
    Entity* FindEntityById(int32_t serverId) const override { return _manager.FindEntityById(serverId); }
    PrototypesManager& GetPrototypes() const override { return _manager.GetPrototypes(); }
    GameSettings& GetGameSettings() const override { return _manager.GetGameSettings(); }
    Nation* GetNation(int32_t position) const override { return _manager.GetNations().GetNation(position); }
    void RegisterRobotName(Robot& robot) const override { _manager.RegisterRobotName(robot); }
    void UnregisterRobot(const Robot& robot) const override { _manager.UnregisterRobot(robot); }

private:
    // Held by reference; the manager owns this context through _modelContext, so the context goes
    // with it.
    WorldManager& _manager;
};

// Matches the push order in the constructor: the night environment at 0, the sky box at 1.
constexpr int32_t kSkyBoxIndex = 1;
// What a world slot's name holds.
constexpr size_t kMaxWorldName = 511;

} // namespace

WorldManager::WorldManager()
    : _prototypes(&AbstractFactory::GetInstance().GetPrototypesManager())
{
    _environments.push_back(std::make_unique<NightEnvironment>());
    _environments.push_back(std::make_unique<SkyBoxEnvironment>());
    // Created after the environments, then installed as the model's context source once
    // g_worldManager points here.
    _modelContext = std::make_unique<ManagerWorldContext>(*this);
    g_worldManager = this;
    SetWorldContextSource(_modelContext.get());
}

WorldManager::~WorldManager()
{
    _clans.Clear();
    _environments.clear();
    // Live entities are deleted through their own worlds while those worlds still exist. Pending
    // releases then run before the table is cleared and the worlds are unloaded.
    for (size_t i = 0; i < _entities.GetSize(); ++i) {
        Entity* entity = _entities.GetAt(i);
        if (entity && !entity->IsReleased() && entity->GetWorld())
            entity->GetWorld()->DeleteEntity(entity);
    }
    _entities.ReleasePending();
    _entities.Clear();
    UnloadWorlds();
    // The factory, which holds the prototype store _prototypes points into, is destroyed only
    // after the entities and worlds.
    AbstractFactory::DestroyInstance();
    if (g_worldManager == this) {
        g_worldManager = nullptr;
        SetWorldContextSource(nullptr);
    }
}

bool WorldManager::IsSafeFolderName(const std::string& folderName)
{
    // Refuses more than 511 characters or any "..", e.g. "a..b". The loop below also refuses '/',
    // '\\', bytes under 0x20 and 0x7F.
    if (folderName.size() > kMaxWorldName || folderName.find("..") != std::string::npos)
        return false;
    for (const char c : folderName) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool WorldManager::LoadWorld(const std::string& folderName, const engine::Vec3& startPoint)
{
    if (!IsSafeFolderName(folderName)) {
        engine::log("WorldManager: world folder name refused (%zu characters)", folderName.size());
        return false;
    }
    // Everything is unloaded first, so the new world is the only entry and therefore the current
    // one.
    UnloadWorlds();
    _worlds.push_back({folderName, std::make_unique<World>(*this)});
    World& world = *_worlds.back().world;
    // Observers hear of the new world before any of its files is read, and receive its entity
    // table's address as the first value.
    Notify(kWorldLoading, reinterpret_cast<intptr_t>(&world.GetEntities()), 0);
    const char* folder = folderName.c_str();
    world.LoadXml(folderName);
    world.GetLayerGrid().Load(MakeWorldPath(folder, "Layer.mz"));
    // The active positions are bound to the layer grid only after the grid has loaded.
    world.GetActivePositions().Bind(&world.GetLayerGrid());
    world.GetTerrain().LoadHeights(MakeWorldPath(folder, "Terrain.mz"));
    world.LoadPassiveEntities(MakeWorldPath(folder, "PassiveEntities"));
    if (world.GetTerrain().IsUsed()) {
        Terrain* terrain = &world.GetTerrain();
        // The particle ground query captures a pointer into this world's terrain. UnloadWorlds
        // clears it before the world is destroyed.
        SetParticleGroundHeight([terrain](float x, float y) { return terrain->GetHeight(x, y); });
    }

    // The first visibility pass around the start point.
    const float range = world.GetViewRange(_view.viewDistanceFactor);
    const engine::Vec3& start = startPoint;
    std::vector<Object*> nearby;
    // A square of side 2 × range around the start point. With range 1500 at (0, 0) it spans -1500
    // to 1500 on both axes.
    world.GetQuadtree().Query({start.x - range, start.y - range, 0.0f}, {start.x + range, start.y + range, 0.0f},
                              nearby);
    world.UpdateTerrainWindow(start.x, start.y, _view.viewDistanceFactor);
    for (Object* object : nearby)
        object->LoadResources();

    // Once per world manager.
    if (_nations.Empty()) {
        tinyxml2::XMLDocument document;
        if (LoadXmlDocument(document, MakeWorldPath(nullptr, "Nations.xml")))
            _nations.Load(document.FirstChildElement("NationList"));
    }
    return true;
}

Environment* WorldManager::GetEnvironment(int32_t index)
{
    // Negative or too large indices give null; e.g. 2 with the two environments.
    if (index < 0 || static_cast<size_t>(index) >= _environments.size())
        return nullptr;
    return _environments[static_cast<size_t>(index)].get();
}

SkyBoxEnvironment& WorldManager::GetSkyBox()
{
    // The cast is unchecked and relies on the constructor having put the sky box at index 1.
    return static_cast<SkyBoxEnvironment&>(*_environments[kSkyBoxIndex]);
}

void WorldManager::UnloadWorlds()
{
    // The ground callback is dropped first, since it points into a world about to be destroyed.
    if (!_worlds.empty())
        SetParticleGroundHeight(nullptr);
    // One at a time: while a world is torn down its slot is already empty,
    // so nothing reached from its teardown finds it as the current world.
    while (!_worlds.empty()) {
        _worlds.back().world.reset();
        _worlds.pop_back();
    }
}

World* WorldManager::GetCurrentWorld() const
{
    return _worlds.empty() ? nullptr : _worlds.front().world.get();
}

const std::string& WorldManager::GetCurrentWorldName() const
{
    return _worlds.empty() ? kNoName : _worlds.front().name;
}

bool WorldManager::ReceivesTick(const Entity& entity)
{
    switch (entity.KindCode()) {
    case Kind::kPerson:
    case Kind::kRobot:
    case Kind::kGroup:
    case Kind::kEffect:
    case Kind::kLight:
    case Kind::kEmitter:
        return true;
    case Kind::kActive:
        // Active entities tick only when their prototype exists and has the static flag.
        return entity.GetPrototype() && entity.GetPrototype()->HasFlags(EntityPrototype::kFlagStatic);
    default:
        return false;
    }
}

void WorldManager::Tick()
{
    // The size is read again at every entry: entities created during the
    // pass are reached in it.
    for (size_t i = 0; i < _entities.GetSize(); ++i) {
        Entity* entity = _entities.GetAt(i);
        if (entity && !entity->IsReleased() && ReceivesTick(*entity))
            entity->HandleEvent(kEntityTick, 0, 0);
    }
    // Released only after the whole pass, so entities deleted during it stay reachable until then.
    _entities.ReleasePending();
    // No player robot yet: the view centre at height 0.
    if (World* world = GetCurrentWorld())
        world->Tick({_view.viewCentre.x, _view.viewCentre.y, 0.0f}, _view.viewDistanceFactor);
    ParticlesSweep();
    ++_tickCounter;
}

Entity* WorldManager::FindEntityById(int32_t serverId) const
{
    return _entities.FindByServerId(serverId);
}

void WorldManager::LoadPrototypes()
{
    _prototypes->Load("EntityPrototypes.bin");
    _heroSkillEngineeringId = _prototypes->FindIdByName("Ex_HeroSkillEngineering");
    _heroMoney1Id = _prototypes->FindIdByName("Ex_HeroMoney1");
    _heroMoney2Id = _prototypes->FindIdByName("Ex_HeroMoney2");
    _nextCircleId = _prototypes->FindIdByName("NextCircle");
}

WorldManager* GetWorldManager()
{
    return g_worldManager;
}

void SignalEntity(uint32_t handle, ItemPlace* place)
{
    // The place pointer travels as the first event value, with 1 as the second.
    if (Entity* entity = GetEntityByHandle(handle))
        entity->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(place), 1);
}

void WorldManager::RegisterRobotName(Robot& robot)
{
    // A pointer avoids copying the name. An empty robot name falls back to its prototype's.
    const std::string* name = &robot.GetName();
    if (name->empty() && robot.GetPrototype())
        name = &robot.GetPrototype()->GetName();
    // emplace leaves an existing entry alone, so a second robot with the same name is not entered.
    _robotNames.emplace(*name, &robot);
}

void WorldManager::UnregisterRobotName(const std::string& name)
{
    _robotNames.erase(name);
}

void WorldManager::UnregisterRobot(const Robot& robot)
{
    // Scans the whole map, since the key a robot was entered under is not stored with it.
    std::erase_if(_robotNames, [&robot](const auto& entry) { return entry.second == &robot; });
}
