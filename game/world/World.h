#pragma once

#include "game/model/EntityStorage.h"
#include "game/model/Observers.h"
#include "game/world/ZoneList.h"

#include "engine/math/Vec3.h"

#include <cstdint>
#include <vector>

class Entity;
class EntityPrototype;
class Object;
class WorldManager;

// One location map: its world-local entity table (the passive entities) and
// the spatial indexes of its objects. Entities are created and deleted only
// through a world; global ones go into the world manager's table.
class World : public Observers {
public:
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

    EntityStorage& GetEntities() { return _entities; }
    WorldManager& GetManager() const { return _manager; }
    // The zones of "World.xml".
    ZoneList& GetZones() { return _zones; }

    // The spatial indexes of an object. Until the quadtree and the position
    // grid are in, the calls are recorded in order.
    struct IndexRecord {
        enum Operation { kAdd, kDel, kMove };
        Operation operation;
        Object* object;
        engine::Vec3 position;
    };
    void IndexAdd(Object* object);
    void IndexDel(Object* object);
    void IndexMove(Object* object, const engine::Vec3& position);
    const std::vector<IndexRecord>& GetIndexRecords() const { return _indexRecords; }

private:
    WorldManager& _manager;
    EntityStorage _entities;
    ZoneList _zones;
    std::vector<IndexRecord> _indexRecords;
};
