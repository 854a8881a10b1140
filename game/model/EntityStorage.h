#pragma once

#include "game/model/Entity.h"
#include "game/model/Observers.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// An entity table: owns its entities by index. A deleted entity stays in its
// slot until ReleasePending destroys it; its index is then reused, last freed
// first. Handles are indices plus one (with the top bit for the global
// table).
class FileBuffer;

class EntityStorage {
public:
    static constexpr uint32_t kGlobalBit = 0x80000000u;

    EntityStorage() = default;
    // Tells the table's observers (event 0), then destroys every entity.
    virtual ~EntityStorage();

    EntityStorage(const EntityStorage&) = delete;
    EntityStorage& operator=(const EntityStorage&) = delete;

    // Takes the entity into a free slot (the last one freed) or a new one at
    // the end; returns its index.
    uint32_t Insert(std::unique_ptr<Entity> entity)
    {
        uint32_t index = 0;
        if (_freeIndices.empty()) {
            index = static_cast<uint32_t>(_entities.size());
            _entities.push_back(std::move(entity));
        } else {
            index = _freeIndices.back();
            _freeIndices.pop_back();
            _entities[index] = std::move(entity);
        }
        Adopt(*_entities[index], index);
        return index;
    }
    // Queues the index for ReleasePending.
    void QueueRelease(uint32_t index) { _pendingReleases.push_back(index); }
    // Destroys the entities queued since the last call and frees their
    // indices.
    void ReleasePending();
    // Destroys every entity and empties the table, its free and pending
    // indices.
    void Clear();
    // A new entity of an instance class by its exact kind code, with its
    // constructor defaults; null for a code that is no class.
    using EntityMaker = std::unique_ptr<Entity> (*)(uint32_t code);
    static std::unique_ptr<Entity> MakeEntityOfKind(uint32_t code);

    // Fills an empty table from a passive-entities file: one entry per
    // record, null for an empty record and for a record whose prototype is
    // missing or of another class, so that later entities keep their
    // positions. The count is bounded by the bytes that remain; a kind code
    // that is no entity class, or a file that ends before a code, ends the
    // load. False when the load ended early.
    bool Load(FileBuffer& file, EntityMaker maker = MakeEntityOfKind);

    size_t GetSize() const { return _entities.size(); }
    // The entry at an index, released or not; null for a free or unknown
    // index.
    Entity* GetAt(size_t index) const { return index < _entities.size() ? _entities[index].get() : nullptr; }
    // The live entity of a one-based index (the handle without its top bit).
    Entity* FindLive(uint32_t oneBasedIndex) const;

    // The first live entity, in index order, whose server id is the one
    // given: what a scan of the table finds, without the scan. Null for 0
    // and -1.
    Entity* FindByServerId(int32_t serverId) const;
    // Cache hints for a FindByServerId to come, given a few lookups apart in
    // this order, so that each reads what the one before brought in: the
    // id's slot in the index, the table entry of its first holder, and the
    // holder's first bytes (its own fields, an object's position and an
    // active's place). They read the table as it is then and change nothing:
    // a lookup in between that changes it costs only the hint.
    void PrefetchIdSlot(int32_t serverId) const;
    void PrefetchHolderEntry(int32_t serverId) const;
    void PrefetchHolder(int32_t serverId) const;
    // The entity of the id's first holder as the index has it, released or
    // not, null for none: a hint for PrefetchEntity, never to be used
    // otherwise (it may be destroyed by then).
    Entity* HolderHint(int32_t serverId) const
    {
        const size_t slot = IsIndexedId(serverId) ? SlotOf(serverId) : SIZE_MAX;
        return slot == SIZE_MAX ? nullptr : _idSlots[slot].entity;
    }
    // The lines of an entity's own fields and of an active's place, which
    // a message handler reads first; an address that is no longer an
    // entity is harmless.
    static void PrefetchEntity(const Entity* entity)
    {
        constexpr size_t kHotOffsets[] = {0, 64, 112, 456};
        if (!entity)
            return;
        const char* bytes = reinterpret_cast<const char*>(entity);
        for (const size_t offset : kHotOffsets)
            __builtin_prefetch(bytes + offset);
    }
    // Entity::SetServerId of an entity of this table.
    void OnServerIdChanged(Entity& entity, int32_t previous, int32_t current);

    // What the index keeps of an id's first holder beside the entity, so
    // that a message handler can decide on it without reading the entity,
    // which in a large world lies far from everything else in memory.
    struct HolderFacts {
        Entity* entity = nullptr;
        const EntityPrototype* prototype = nullptr;
        uint32_t kind = 0;
        uint32_t handle = 0;
        bool released = false;
        bool contained = false;
    };
    // The facts of the id's first holder, in index order, released or not;
    // false when no entity holds the id. FindByServerId finds the same
    // entity unless it is released.
    bool GetHolderFacts(int32_t serverId, HolderFacts& facts) const
    {
        const size_t slot = IsIndexedId(serverId) ? SlotOf(serverId) : SIZE_MAX;
        if (slot == SIZE_MAX)
            return false;
        const IdSlot& holder = _idSlots[slot];
        facts.entity = holder.entity;
        facts.prototype = reinterpret_cast<const EntityPrototype*>(holder.prototypeAndMarks & ~kMarkBits);
        facts.kind = holder.kind;
        facts.handle = holder.handle;
        facts.released = (holder.prototypeAndMarks & kMarkReleased) != 0;
        facts.contained = (holder.prototypeAndMarks & kMarkContained) != 0;
        return true;
    }
    // Entity::OnIndexedFactChanged of an entity of this table: the copy of
    // its facts follows when it is the first holder of its id.
    void RefreshHolderFacts(const Entity& entity);

    Observers& GetSubject() { return _subject; }

private:
    static bool IsIndexedId(int32_t serverId) { return serverId != 0 && serverId != -1; }
    // The entity now lives at the index: its server id is indexed, and its
    // own changes reach the index.
    void Adopt(Entity& entity, uint32_t index);
    void IndexServerId(int32_t serverId, uint32_t index, Entity* entity);
    void ForgetServerId(int32_t serverId, uint32_t index);

    // Declared first so that it outlives the entities made in it.
    EntityArena _arena;
    std::vector<std::unique_ptr<Entity>> _entities;
    Observers _subject;
    std::vector<uint32_t> _freeIndices;
    std::vector<uint32_t> _pendingReleases;
    // For each server id, the indices of the entries that hold it, ascending,
    // released entities among them until they are destroyed. The first
    // holder lies in an open-addressed table of ids, with its entity and its
    // facts (HolderFacts), so that a lookup per received message reads one
    // cache line of it and often nothing of the entity; the others, rare,
    // since two entities seldom share an id, in a map beside it.
    static constexpr uintptr_t kMarkReleased = 0x1;
    static constexpr uintptr_t kMarkContained = 0x2;
    static constexpr uintptr_t kMarkBits = kMarkReleased | kMarkContained;
    struct alignas(32) IdSlot {
        int32_t id = 0; // 0: empty
        uint32_t first = 0;
        Entity* entity = nullptr;
        // The prototype, its low bits (free, as it is aligned) the marks.
        uintptr_t prototypeAndMarks = 0;
        uint32_t kind = 0;
        uint32_t handle = 0;
    };
    // The slot's facts taken from its entity.
    static void FillFacts(IdSlot& slot);
    size_t SlotOf(int32_t serverId) const;
    void GrowIdSlots();
    void EraseIdSlot(size_t slot);
    std::vector<IdSlot> _idSlots;
    size_t _idSlotsUsed = 0;
    std::unordered_map<int32_t, std::vector<uint32_t>> _laterHolders;
};
