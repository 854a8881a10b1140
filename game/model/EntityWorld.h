#pragma once

#include "game/model/EntityStorage.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/ModelInstance.h"

#include "engine/math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Entity;
class EntityPrototype;
class Object;
class Robot;
class Zone;

// What an entity asks of the world it lives in. The world (terrain,
// quadtree, frame) sits above the model in the folder ladder and implements
// this face. The world-local entity table, the layer grid and the batches of
// model instances are held here rather than behind calls, so that the
// lookups made on every move and every draw (a local handle, a grid cell, an
// object joining its batch) stay direct.
class EntityWorld {
public:
    virtual ~EntityWorld() = default;

    EntityWorld(const EntityWorld&) = delete;
    EntityWorld& operator=(const EntityWorld&) = delete;

    // Makes an entity of the prototype in this world; null without one.
    virtual Entity* CreateEntity(const EntityPrototype* prototype, intptr_t argument) = 0;
    // The same by prototype id (0: the default prototype).
    virtual Entity* CreateEntityById(int64_t prototypeId, intptr_t argument) = 0;
    virtual void DeleteEntity(Entity* entity) = 0;

    // The spatial indexes of an object.
    virtual void IndexAdd(Object* object) = 0;
    virtual void IndexDel(Object* object) = 0;
    virtual void IndexMove(Object* object, const engine::Vec3& position) = 0;

    // Gives a robot the items of its prototype's equipment list.
    virtual bool EquipFromPrototype(Robot& robot) = 0;
    // The world's player-versus-player zone at the point, if any.
    virtual const Zone* FindPvpZone(int32_t x, int32_t y) const = 0;
    // Appends the active objects in the cells covering the rectangle;
    // returns the output's size.
    virtual size_t GetActivesInRect(const engine::Vec3& lower, const engine::Vec3& upper,
                                    std::vector<Object*>& out) const = 0;

    // The ground's height under the point; a world without a heightmap
    // answers 0 without the lookup's call.
    float GetGroundHeight(float x, float y) const
    {
        return *_groundUsed ? GroundHeightAt(x, y) : 0.0f;
    }

    // The world-local entity table (the passive entities).
    EntityStorage& GetEntities() { return _entities; }
    LayerGrid& GetLayerGrid() { return _layerGrid; }

    // Takes the model instance of an object that draws batched: objects of
    // one model, material and variant share one instance with all their
    // transforms.
    void QueueModelInstances(ModelInstance* instance)
    {
        // Objects of one kind come in runs: the last call's batch is tried
        // before the map.
        if (_lastBatch && _lastBatchKey == BatchKey{instance->model, instance->material, instance->variant}) {
            _lastBatch->transforms.append(instance->transforms.begin(), instance->transforms.end());
            return;
        }
        QueueInNewBatch(instance);
    }
    struct BatchKey {
        int32_t model = 0;
        int32_t material = 0;
        int32_t variant = 0;
        auto operator<=>(const BatchKey&) const = default;
    };
    const std::map<BatchKey, ModelInstance>& GetModelBatches() const { return _batches; }
    // Every batch's transforms emptied, their memory kept.
    void EmptyModelBatches();

protected:
    EntityWorld() = default;

    // The heightmap's answer, asked only when the world has one.
    virtual float GroundHeightAt(float x, float y) const = 0;
    // QueueModelInstances past the last batch: through the map.
    void QueueInNewBatch(ModelInstance* instance);

    // Declared in this order so that the entities go before the grid.
    LayerGrid _layerGrid;
    EntityStorage _entities;
    std::map<BatchKey, ModelInstance> _batches;
    // The batch the last instance joined, until the batches are cleared.
    ModelInstance* _lastBatch = nullptr;
    BatchKey _lastBatchKey;
    // Whether the world has a heightmap: the world points it at its
    // terrain's flag, read on every position without a call.
    const bool* _groundUsed = &kNoGround;

private:
    static constexpr bool kNoGround = false;
};
