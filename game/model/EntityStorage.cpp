#include "game/model/EntityStorage.h"

#include "game/model/Entity.h"
#include "game/model/SubjectEvents.h"

EntityStorage::~EntityStorage()
{
    _subject.Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(this), 0);
    Clear();
}

uint32_t EntityStorage::Insert(std::unique_ptr<Entity> entity)
{
    if (_freeIndices.empty()) {
        _entities.push_back(std::move(entity));
        return static_cast<uint32_t>(_entities.size() - 1);
    }
    const uint32_t index = _freeIndices.back();
    _freeIndices.pop_back();
    _entities[index] = std::move(entity);
    return index;
}

void EntityStorage::QueueRelease(uint32_t index)
{
    _pendingReleases.push_back(index);
}

void EntityStorage::ReleasePending()
{
    std::vector<uint32_t> pending;
    pending.swap(_pendingReleases);
    for (const uint32_t index : pending) {
        // An index is freed once, however often it was queued.
        if (index >= _entities.size() || !_entities[index])
            continue;
        _entities[index].reset();
        _freeIndices.push_back(index);
    }
    // Keep the list's room for the next tick.
    pending.clear();
    if (_pendingReleases.empty())
        _pendingReleases.swap(pending);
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
