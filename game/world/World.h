#pragma once

#include "game/model/EntityStorage.h"
#include "game/model/Observers.h"
#include "game/model/ActivePositionDispatcherStandIn.h"
#include "game/world/LayerGrid.h"
#include "game/world/QT.h"
#include "game/world/Terrain.h"
#include "game/world/ZoneList.h"

#include "engine/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Entity;
class EntityPrototype;
class Object;
class Robot;
class WorldManager;
struct ModelInstance;

// One location map: its world-local entity table (the passive entities) and
// the spatial indexes of its objects. Entities are created and deleted only
// through a world; global ones go into the world manager's table.
// The global-map data of "World.xml".
struct GlobalMapInfo {
    struct MapMark {
        int32_t type = 0;
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
    };
    int32_t centerX = 512;
    int32_t centerY = 512;
    int32_t limitX1 = 0;
    int32_t limitY1 = 0;
    int32_t limitX2 = 1023;
    int32_t limitY2 = 1023;
    std::string mapFolder;
    std::vector<MapMark> marks;
};

class World : public Observers {
public:
    // A robot prototype flag: the robots the interface marks as party members.
    static constexpr uint32_t kFlagPartyRobot = 0x200;

    explicit World(WorldManager& manager);
    // Deletes every live global entity through this world and empties the
    // global table, tells the observers (event 0), then destroys the local
    // table with the passive entities.
    ~World() override;

    // Makes an entity of the prototype in this world: table slot, start
    // values, handle, event 2 with the argument, event 37 to the world's
    // observers. Null without a prototype.
    Entity* CreateEntity(const EntityPrototype* prototype, intptr_t argument);
    // The same by prototype id (0: the default prototype); null, and logged,
    // for an id outside 0 to 3999 or an empty slot.
    Entity* CreateEntityById(int64_t prototypeId, intptr_t argument);
    // Event 4 to the entity, event 0 to its observers, event 38 to the
    // world's, then the entity is released: no lookup finds it, and its
    // table destroys it later. An entity already released is left alone.
    void DeleteEntity(Entity* entity);

    // Reads "World.xml" of the folder: the world's name and nation, the
    // terrain element, and beside the "World" element the zones and the
    // global map. A file that does not load changes nothing.
    bool LoadXml(const std::string& folderName);
    const std::string& GetWorldName() const { return _worldName; }
    const GlobalMapInfo& GetGlobalMap() const { return _globalMap; }
    int32_t GetWorldNation() const { return _worldNation; }
    bool UsesWorldNationOnly() const { return _useWorldNationOnly; }
    int32_t GetWorldMaxLevel() const { return _worldMaxLevel; }

    // The world's part of the 40 ms step around the view centre: the nearby
    // passive objects of the ticking kinds receive event 1. Their list is
    // rebuilt once the centre has moved 50 units along an axis since the
    // last rebuild.
    void Tick(const engine::Vec3& viewCentre, float viewDistanceFactor);
    const std::vector<Object*>& GetTickList() const { return _tickList; }

    EntityStorage& GetEntities() { return _entities; }
    WorldManager& GetManager() const { return _manager; }
    // The zones of "World.xml".
    ZoneList& GetZones() { return _zones; }
    LayerGrid& GetLayerGrid() { return _layerGrid; }
    const Terrain& GetTerrain() const { return _terrain; }
    Terrain& GetTerrain() { return _terrain; }

    // The view range for the client's view-distance factor (0 to 1), from
    // the terrain's cell size: 8750 at 0 up to 500 cells at 1.
    float GetViewRange(float viewDistanceFactor) const;
    // Asks the terrain for its mesh window (two view ranges across) around
    // the point, clamped to the layer grid.
    void UpdateTerrainWindow(float x, float y, float viewDistanceFactor);

    // Fills the local table from the passive-entities file (the path without
    // ".bin"), then gives every entity its handle (its position in the file
    // plus one) and this world, lets it register in the world and sends it
    // event 5. A missing file leaves the table empty; false then.
    bool LoadPassiveEntities(const std::string& path);
    // The second half of the load: the loaded entities get their handles and
    // this world, register in it, and then each receives event 5.
    void InitPassiveEntities();
    // Entities made in the local table since the last passive load began
    // (the client's count of passive entities).
    int32_t GetPassiveEntityCount() const { return _passiveEntityCount; }

    // The spatial indexes of an object: a passive one (prototype without the
    // global flag) in the quadtree, an active one in the position grid (a
    // robot of prototype flag 0x200 also in the set of such robots). The
    // quadtree's QTError passes on to the caller.
    void IndexAdd(Object* object);
    void IndexDel(Object* object);
    void IndexMove(Object* object, const engine::Vec3& position);
    QT& GetQuadtree() { return *_quadtree; }
    ActivePositionDispatcher& GetActivePositions() { return _activePositions; }
    const std::set<Robot*>& GetFlaggedRobots() const { return _flag200Robots; }
    // The robots players do not drive whose prototype sets the third flag
    // byte.
    const std::set<Robot*>& GetMarkedRobots() const { return _markedRobots; }

    // Gives a robot the items of its prototype's equipment list (a group
    // prototype): each item entry for any slot, drawn by its chance from the
    // shared generator, is created here and offered to the slots of its
    // class. False when the prototype names no list or the list is missing.
    bool EquipFromPrototype(Robot& robot);

    // Takes the model instance of an object that draws batched. Until the
    // world frame is in, the instances are recorded in order.
    void QueueModelInstances(ModelInstance* instance);
    const std::vector<ModelInstance*>& GetQueuedInstances() const { return _queuedInstances; }
    void ClearQueuedInstances() { _queuedInstances.clear(); }

private:
    WorldManager& _manager;
    EntityStorage _entities;
    ZoneList _zones;
    LayerGrid _layerGrid;
    Terrain _terrain;
    int32_t _passiveEntityCount = 0;
    std::set<Robot*> _flag200Robots;
    std::set<Robot*> _markedRobots;
    GlobalMapInfo _globalMap;
    int32_t _worldNation = 3;
    bool _useWorldNationOnly = false;
    int32_t _worldMaxLevel = 0;
    std::string _worldName;
    std::vector<Object*> _tickList;
    engine::Vec3 _tickCentre;
    ActivePositionDispatcher _activePositions;
    std::unique_ptr<QT> _quadtree;
    std::vector<ModelInstance*> _queuedInstances;
};
