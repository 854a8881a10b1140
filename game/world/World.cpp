#include "game/world/World.h"

#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/world/FileBuffer.h"
#include "game/world/WorldManager.h"

#include "engine/base/Log.h"

World::World(WorldManager& manager)
    : _manager(manager)
{
}

World::~World()
{
    EntityStorage& global = _manager.GetEntities();
    for (size_t i = 0; i < global.GetSize(); ++i) {
        Entity* entity = global.GetAt(i);
        if (entity && !entity->IsReleased())
            DeleteEntity(entity);
    }
    global.ReleasePending();
    global.Clear();
    Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(this), 0);
}

Entity* World::CreateEntity(const EntityPrototype* prototype, intptr_t argument)
{
    if (!prototype) {
        engine::log("World: an entity without a prototype is not created");
        return nullptr;
    }
    std::unique_ptr<Entity> instance = prototype->CreateInstance();
    Entity* entity = instance.get();
    entity->SetWorld(this);
    uint32_t handle = 0;
    if (prototype->HasFlags(EntityPrototype::kFlagGlobal))
        handle = (_manager.GetEntities().Insert(std::move(instance)) + 1) | EntityStorage::kGlobalBit;
    else {
        handle = _entities.Insert(std::move(instance)) + 1;
        ++_passiveEntityCount;
    }
    prototype->ApplyTo(*entity, argument);
    entity->SetHandle(handle);
    entity->HandleEvent(kEntityCreated, argument, 0);
    Notify(kWorldEntityCreated, reinterpret_cast<intptr_t>(entity), 0);
    return entity;
}

Entity* World::CreateEntityById(int64_t prototypeId, intptr_t argument)
{
    const EntityPrototype* prototype = GetPrototypeOrDefault(prototypeId);
    if (!prototype) {
        engine::log("World: no prototype %lld to create an entity from", static_cast<long long>(prototypeId));
        return nullptr;
    }
    return CreateEntity(prototype, argument);
}

void World::DeleteEntity(Entity* entity)
{
    if (!entity || entity->IsReleased())
        return;
    const uint32_t handle = entity->GetHandle();
    entity->HandleEvent(kEntityDeleted, 0, 0);
    entity->Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(entity), 0);
    Notify(kWorldEntityDeleted, reinterpret_cast<intptr_t>(entity), 0);
    entity->SetFlags(entity->GetFlags() | Entity::kFlagReleased);
    if (handle == 0)
        return;
    if (handle & EntityStorage::kGlobalBit)
        _manager.GetEntities().QueueRelease((handle & ~EntityStorage::kGlobalBit) - 1);
    else
        _entities.QueueRelease(handle - 1);
}

void World::IndexAdd(Object* object)
{
    _indexRecords.push_back({IndexRecord::kAdd, object, {}});
}

void World::IndexDel(Object* object)
{
    _indexRecords.push_back({IndexRecord::kDel, object, {}});
}

void World::IndexMove(Object* object, const engine::Vec3& position)
{
    _indexRecords.push_back({IndexRecord::kMove, object, position});
}

void World::QueueModelInstances(ModelInstance* instance)
{
    _queuedInstances.push_back(instance);
}

bool World::LoadPassiveEntities(const std::string& path)
{
    FileBuffer file;
    const bool loaded = file.Load(path + ".bin");
    if (loaded)
        _entities.Load(file);
    file.Free();
    InitPassiveEntities();
    return loaded;
}

void World::InitPassiveEntities()
{
    _passiveEntityCount = 0;
    // Entities that registering or event 5 creates are not loaded ones.
    const size_t loadedCount = _entities.GetSize();
    for (size_t i = 0; i < loadedCount; ++i) {
        Entity* entity = _entities.GetAt(i);
        if (!entity)
            continue;
        entity->SetHandle(static_cast<uint32_t>(i + 1));
        entity->SetWorld(this);
        entity->RegisterInWorld();
    }
    for (size_t i = 0; i < loadedCount; ++i) {
        Entity* entity = _entities.GetAt(i);
        if (!entity)
            continue;
        ++_passiveEntityCount;
        entity->HandleEvent(kEntityLoaded, 0, 0);
    }
}
