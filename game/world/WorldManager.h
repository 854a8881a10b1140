#pragma once

#include "game/model/EntityStorage.h"
#include "game/model/Observers.h"
#include "game/model/WorldContext.h"
#include "game/world/Clan.h"
#include "game/world/Environment.h"
#include "game/model/GameSettings.h"
#include "game/world/NationList.h"
#include "game/world/WorldView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Entity;
class PrototypesManager;
class Robot;
class SkyBoxEnvironment;
class World;
class WorldContextSource;
struct ItemPlace;

// The client's container of the game world: the global entity table, the
// prototypes, the nations, the game settings, the environments the server
// updates and the loaded world (at most one at a time). Its Tick is the
// fixed 40 ms step of the entities.
class WorldManager : public Observers {
public:
    // Becomes the process-wide world manager until it is destroyed, and the
    // object model's source of world answers (WorldContext.h) as long.
    WorldManager();
    // Deletes every live global entity through its world, unloads the
    // worlds and destroys the prototype store.
    ~WorldManager() override;

    EntityStorage& GetEntities() { return _entities; }
    PrototypesManager& GetPrototypes() { return *_prototypes; }
    NationList& GetNations() { return _nations; }
    GameSettings& GetGameSettings() { return _gameSettings; }
    // The clans the server described, by id.
    ClanTable& GetClans() { return _clans; }

    // The environments by the index message 131 names: 0 the night, 1 the
    // sky box. Null outside the list.
    Environment* GetEnvironment(int32_t index);
    SkyBoxEnvironment& GetSkyBox();

    // Unloads every world, then makes a new one for the folder name under
    // "worlds/" and tells the observers (event 39 with the new world's entity
    // table); reads "World.xml", "Layer.mz", "Terrain.mz" and the passive
    // entities, lets the objects around the start point (where the server
    // placed the hero) load their resources and asks for the first terrain
    // mesh there. The first load also reads
    // the nations of "worlds/Nations.xml". Missing files leave their parts at
    // the defaults. A folder name with a separator, "..", a control character
    // or more than 511 characters is refused before any path is built:
    // nothing is unloaded or loaded, false.
    bool LoadWorld(const std::string& folderName, const engine::Vec3& startPoint = engine::Vec3());
    static bool IsSafeFolderName(const std::string& folderName);
    WorldView& GetView() { return _view; }
    // Destroys every world and empties the world list.
    void UnloadWorlds();
    // The first world of the list; null when none is loaded.
    World* GetCurrentWorld() const;
    const std::string& GetCurrentWorldName() const;

    // The 40 ms step: event 1 to the live global entities of the ticking
    // kinds (also those created during the pass), the release of the
    // entities deleted since the last step, the current world's step around
    // the view centre, and the sweep of unused particle emitters.
    void Tick();
    int32_t GetTickCounter() const { return _tickCounter; }

    // The first live global entity, in table order, with the server id
    // (through the table's index of ids, in constant time); null for 0 and -1.
    Entity* FindEntityById(int32_t serverId) const;

    // Loads "worlds/EntityPrototypes.bin" into the store and looks up the
    // well-known prototypes by name.
    void LoadPrototypes();
    int32_t GetHeroSkillEngineeringId() const { return _heroSkillEngineeringId; }
    int32_t GetHeroMoney1Id() const { return _heroMoney1Id; }
    int32_t GetHeroMoney2Id() const { return _heroMoney2Id; }
    int32_t GetNextCircleId() const { return _nextCircleId; }

    // "worlds/" + world name + "/" + file name; without a world name
    // "worlds/" + file name.
    static std::string MakeWorldPath(const char* worldName, const std::string& fileName)
    {
        return ::MakeWorldPath(worldName, fileName);
    }

    // The robots by name: a robot enters under its own name, or its
    // prototype's when it has none; a name already there keeps its robot.
    void RegisterRobotName(Robot& robot);
    void UnregisterRobotName(const std::string& name);
    // Erases every entry that names the robot, whatever name it was entered
    // under (it may have been renamed since, or entered by its prototype's).
    void UnregisterRobot(const Robot& robot);
    const std::map<std::string, Robot*>& GetRobotNames() const { return _robotNames; }

private:
    struct WorldSlot {
        std::string name;
        std::unique_ptr<World> world;
    };

    // Whether the manager's step sends the entity event 1.
    static bool ReceivesTick(const Entity& entity);

    NationList _nations;
    GameSettings _gameSettings;
    ClanTable _clans;
    PrototypesManager* _prototypes;
    std::vector<std::unique_ptr<Environment>> _environments;
    EntityStorage _entities;
    std::vector<WorldSlot> _worlds;
    std::map<std::string, Robot*> _robotNames;
    WorldView _view;
    int32_t _tickCounter = 0;
    int32_t _heroSkillEngineeringId = 0;
    int32_t _heroMoney1Id = 0;
    int32_t _heroMoney2Id = 0;
    int32_t _nextCircleId = 0;
    std::unique_ptr<WorldContextSource> _modelContext;
};

// The process-wide world manager; null when there is none.
WorldManager* GetWorldManager();

// Moves the live global entity of the handle to the place (its event 22);
// nothing when the handle names none.
void SignalEntity(uint32_t handle, ItemPlace* place);
