#include "game/model/EntityStorage.h"

#include "game/model/Entity.h"
#include "game/model/SubjectEvents.h"

EntityStorage::~EntityStorage()
{
    _subject.Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(this), 0);
    Clear();
}

void EntityStorage::ReleasePending()
{
    // An entity's destructor frees only its own parts and queues nothing.
    for (const uint32_t index : _pendingReleases) {
        // An index is freed once, however often it was queued.
        if (index >= _entities.size() || !_entities[index])
            continue;
        _entities[index].reset();
        _freeIndices.push_back(index);
    }
    _pendingReleases.clear();
}

void EntityStorage::Clear()
{
    // Move the entities out first: a destructor that looks the table up
    // finds it already empty.
    std::vector<std::unique_ptr<Entity>> entities = std::move(_entities);
    _entities.clear();
    _freeIndices.clear();
    _pendingReleases.clear();
    entities.clear();
}

Entity* EntityStorage::FindLive(uint32_t oneBasedIndex) const
{
    if (oneBasedIndex == 0 || oneBasedIndex > _entities.size())
        return nullptr;
    Entity* entity = _entities[oneBasedIndex - 1].get();
    if (!entity || entity->IsReleased())
        return nullptr;
    return entity;
}
