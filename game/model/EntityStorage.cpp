/*
 * Keeps an entity table: owned entities by index, a free list used last freed first, a queue of
 * deferred releases, and an index from server id to the entries holding it. The index is a
 * linear-probed table whose size is a power of two. It holds each id's lowest-index holder with
 * cached facts, while any further holders sit sorted in _laterHolders. Adopt, OnServerIdChanged
 * and ReleasePending keep the index in step with the entities, and RefreshHolderFacts keeps the
 * cached facts true. Load fills the table from a file, constructing each entity inside an arena
 * scope.
 */
#include "game/model/EntityStorage.h"

#include "game/model/Active.h"
#include "game/model/Deposit.h"
#include "game/model/Effect.h"
#include "game/model/Emitter.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/FileFields.h"
#include "game/model/Flare.h"
#include "game/model/Group.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/Light.h"
#include "game/model/Location.h"
#include "game/model/Modifier.h"
#include "game/model/ObjectComposite.h"
#include "game/model/Person.h"
#include "game/model/Quest.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstdint>

EntityStorage::~EntityStorage()
{
    // Observers hear of it while every entity still exists, with this table's address as the first
    // argument.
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
        Entity& entity = *_entities[index];
        // The server id is read while the entity still exists; if others share it, the index then
        // names the lowest remaining holder as first.
        if (IsIndexedId(entity._serverId))
            ForgetServerId(entity._serverId, index);
        // The entity no longer refers to this table while it is destroyed.
        entity._table = nullptr;
        _entities[index].reset();
        // Pushed on the back of the free list, so the next Insert reuses this index first.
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
    _idSlots.clear();
    _idSlotsUsed = 0;
    _laterHolders.clear();
    // Each entity loses its table link before the local vector destroys it.
    for (const std::unique_ptr<Entity>& entity : entities) {
        if (entity)
            entity->_table = nullptr;
    }
    entities.clear();
    // The arena is cleared only after the entities are gone, since some of them may live in its
    // blocks.
    _arena.Clear();
}

Entity* EntityStorage::FindLive(uint32_t oneBasedIndex) const
{
    // Handle 0 is never an entity; handle 5 reads entry 4. A released entry also answers null.
    if (oneBasedIndex == 0 || oneBasedIndex > _entities.size())
        return nullptr;
    Entity* entity = _entities[oneBasedIndex - 1].get();
    if (!entity || entity->IsReleased())
        return nullptr;
    return entity;
}

namespace {

// Fibonacci hashing: consecutive ids, as servers hand them out, spread evenly.
size_t IdHome(int32_t serverId, size_t mask)
{
    // The id is taken as unsigned, multiplied by the 64-bit constant, shifted down by 32, then
    // masked to the table size minus one.
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(serverId)) * 0x9E3779B97F4A7C15ull) >> 32)
        & mask;
}

// Growth doubles this, so the size stays a power of two and size minus one works as a mask.
constexpr size_t kFirstIdSlots = 64;

} // namespace

size_t EntityStorage::SlotOf(int32_t serverId) const
{
    // SIZE_MAX means absent to every caller.
    if (_idSlots.empty())
        return SIZE_MAX;
    const size_t mask = _idSlots.size() - 1;
    // The probe always ends: IndexServerId grows the table before more than half its slots are
    // used, so an empty slot always exists.
    for (size_t slot = IdHome(serverId, mask);; slot = (slot + 1) & mask) {
        if (_idSlots[slot].id == serverId)
            return slot;
        // Erasure shifts entries back instead of leaving tombstones, so no empty slot lies between
        // an id's home and its slot.
        if (_idSlots[slot].id == 0)
            return SIZE_MAX;
    }
}

Entity* EntityStorage::FindByServerId(int32_t serverId) const
{
    // 0 and -1 are never indexed.
    if (!IsIndexedId(serverId))
        return nullptr;
    const size_t slot = SlotOf(serverId);
    if (slot == SIZE_MAX)
        return nullptr;
    // The slot's released mark spares reading the entity.
    if ((_idSlots[slot].prototypeAndMarks & kMarkReleased) == 0)
        return _idSlots[slot].entity;
    // The first holder is released: the later holders are tried in ascending index order, so the
    // result is the first live one, as a table scan would find.
    const auto later = _laterHolders.find(serverId);
    if (later == _laterHolders.end())
        return nullptr;
    for (const uint32_t index : later->second) {
        Entity* entity = _entities[index].get();
        if (!entity->IsReleased())
            return entity;
    }
    return nullptr;
}

void EntityStorage::PrefetchIdSlot(int32_t serverId) const
{
    // Touches only the id's home slot; an entry that probing placed further on is not covered.
    if (IsIndexedId(serverId) && !_idSlots.empty())
        __builtin_prefetch(&_idSlots[IdHome(serverId, _idSlots.size() - 1)]);
}

void EntityStorage::PrefetchHolderEntry(int32_t serverId) const
{
    // Runs the full probe, whose slot PrefetchIdSlot should already have brought in, then hints
    // the first holder's table entry.
    const size_t slot = IsIndexedId(serverId) ? SlotOf(serverId) : SIZE_MAX;
    if (slot != SIZE_MAX)
        __builtin_prefetch(&_entities[_idSlots[slot].first]);
}

void EntityStorage::PrefetchHolder(int32_t serverId) const
{
    // Goes through the slot's cached entity pointer, which may name a released entity;
    // PrefetchEntity only hints its addresses.
    PrefetchEntity(HolderHint(serverId));
}

void EntityStorage::FillFacts(IdSlot& slot)
{
    static_assert(alignof(EntityPrototype) > kMarkBits, "the marks lie in the prototype pointer's low bits");
    const Entity& entity = *slot.entity;
    // For a released, contained entity the stored value is the prototype's address plus 3;
    // GetHolderFacts masks the marks off again.
    slot.prototypeAndMarks = reinterpret_cast<uintptr_t>(entity.GetPrototype())
                             | (entity.IsReleased() ? kMarkReleased : 0) | (entity.IsContained() ? kMarkContained : 0);
    slot.kind = entity.KindCode();
    slot.handle = entity.GetHandle();
}

void EntityStorage::RefreshHolderFacts(const Entity& entity)
{
    const size_t slot = IsIndexedId(entity._serverId) ? SlotOf(entity._serverId) : SIZE_MAX;
    // Only the first holder's facts are cached; a change to any later holder needs no update.
    if (slot != SIZE_MAX && _idSlots[slot].entity == &entity)
        FillFacts(_idSlots[slot]);
}

void EntityStorage::OnServerIdChanged(Entity& entity, int32_t previous, int32_t current)
{
    // Removing before adding makes a change to the same id harmless: the entry is dropped and
    // indexed again.
    if (IsIndexedId(previous))
        ForgetServerId(previous, entity._tableIndex);
    if (IsIndexedId(current))
        IndexServerId(current, entity._tableIndex, &entity);
}

void EntityStorage::Adopt(Entity& entity, uint32_t index)
{
    entity._table = this;
    entity._tableIndex = index;
    if (IsIndexedId(entity._serverId))
        IndexServerId(entity._serverId, index, &entity);
}

void EntityStorage::GrowIdSlots()
{
    // Every entry is placed again under the new mask, since an id's home depends on the table
    // size.
    std::vector<IdSlot> old = std::move(_idSlots);
    // 64 slots at first, then twice the old size.
    _idSlots.assign(old.empty() ? kFirstIdSlots : old.size() * 2, IdSlot{});
    const size_t mask = _idSlots.size() - 1;
    for (const IdSlot& entry : old) {
        if (entry.id == 0)
            continue;
        size_t slot = IdHome(entry.id, mask);
        while (_idSlots[slot].id != 0)
            slot = (slot + 1) & mask;
        _idSlots[slot] = entry;
    }
}

void EntityStorage::EraseIdSlot(size_t slot)
{
    // Linear probing without tombstones: the entries after the gap that
    // could not sit in it move back into it.
    const size_t mask = _idSlots.size() - 1;
    size_t gap = slot;
    for (size_t next = (slot + 1) & mask; _idSlots[next].id != 0; next = (next + 1) & mask) {
        const size_t home = IdHome(_idSlots[next].id, mask);
        // An entry stays when its home lies cyclically in (gap, next]; moving it to the gap would
        // put it before its home, where probes never look. The second form covers the wrap: in 8
        // slots with gap 6 and next 1, home 7 stays and home 3 moves.
        const bool stays = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (stays)
            continue;
        _idSlots[gap] = _idSlots[next];
        gap = next;
    }
    // The last gap left by the shifting becomes empty.
    _idSlots[gap] = IdSlot{};
    --_idSlotsUsed;
}

void EntityStorage::IndexServerId(int32_t serverId, uint32_t index, Entity* entity)
{
    size_t slot = SlotOf(serverId);
    // New id: the table grows when one more entry would fill more than half of it; the 33rd id in
    // 64 slots makes 128.
    if (slot == SIZE_MAX) {
        if ((_idSlotsUsed + 1) * 2 > _idSlots.size())
            GrowIdSlots();
        const size_t mask = _idSlots.size() - 1;
        slot = IdHome(serverId, mask);
        while (_idSlots[slot].id != 0)
            slot = (slot + 1) & mask;
        _idSlots[slot] = {serverId, index, entity};
        // The facts are read from the entity now, so it must be fully set up before it is indexed.
        FillFacts(_idSlots[slot]);
        ++_idSlotsUsed;
        return;
    }
    // Known id: the lower index becomes the first holder. The swap leaves the displaced index in
    // index, and that index then goes into the sorted later list.
    IdSlot& first = _idSlots[slot];
    if (index < first.first) {
        std::swap(index, first.first);
        first.entity = entity;
        FillFacts(first);
    }
    // The later list stays ascending by inserting at lower_bound.
    std::vector<uint32_t>& later = _laterHolders[serverId];
    later.insert(std::lower_bound(later.begin(), later.end(), index), index);
}

void EntityStorage::ForgetServerId(int32_t serverId, uint32_t index)
{
    const size_t slot = SlotOf(serverId);
    if (slot == SIZE_MAX)
        return;
    const auto later = _laterHolders.find(serverId);
    // Removing the first holder: with no others the slot is erased; otherwise the lowest later
    // holder is promoted and its facts read afresh from its entity.
    if (_idSlots[slot].first == index) {
        if (later == _laterHolders.end()) {
            EraseIdSlot(slot);
            return;
        }
        _idSlots[slot].first = later->second.front();
        // Reads the promoted holder's entry, so that entity must still be in the table.
        _idSlots[slot].entity = _entities[later->second.front()].get();
        FillFacts(_idSlots[slot]);
        later->second.erase(later->second.begin());
    } else if (later != _laterHolders.end()) {
        // A later holder is found by binary search; an index that is not listed is ignored.
        const auto at = std::lower_bound(later->second.begin(), later->second.end(), index);
        if (at != later->second.end() && *at == index)
            later->second.erase(at);
    }
    // An emptied list is dropped, so that holders exist in the map only while the list is
    // non-empty.
    if (later != _laterHolders.end() && later->second.empty())
        _laterHolders.erase(later);
}

std::unique_ptr<Entity> EntityStorage::MakeEntityOfKind(uint32_t code)
{
    // Scenery, most of a world's file, is made with `new T` rather than
    // make_unique's `new T()`: that first fills the whole object with zeros,
    // which these classes do not need, as every member of theirs (and of
    // their bases) has an initial value of its own. Keep it so.
    switch (code) {
    case Kind::kEntity:
        return std::make_unique<Entity>();
    case Kind::kObject:
        return std::unique_ptr<Entity>(new Object);
    case Kind::kModifier:
        return std::make_unique<Modifier>();
    case Kind::kActive:
        return std::unique_ptr<Entity>(new Active);
    case Kind::kFlare:
        return std::unique_ptr<Entity>(new Flare);
    case Kind::kEffect:
        return std::make_unique<Effect>();
    case Kind::kLight:
        return std::make_unique<Light>();
    case Kind::kEmitter:
        return std::make_unique<Emitter>();
    case Kind::kObjectComposite:
        return std::make_unique<ObjectComposite>();
    case Kind::kPerson:
        return std::make_unique<Person>();
    case Kind::kGroup:
        return std::make_unique<Group>();
    case Kind::kDeposit:
        return std::make_unique<Deposit>();
    case Kind::kItem:
        return std::make_unique<Item>();
    case Kind::kLocation:
        return std::make_unique<Location>();
    case Kind::kQuest:
        return std::make_unique<Quest>();
    case Kind::kHero:
        return std::make_unique<Hero>();
    case Kind::kRobot:
        return std::make_unique<Robot>();
    // Any other code gives null, which ends a Load.
    default:
        return nullptr;
    }
}

namespace {

constexpr uint32_t kEmptyRecord = 0;
// Each record starts with a 4-byte kind code; code 0 is a record without an entity.
constexpr uint32_t kCodeBytes = 4;

} // namespace

bool EntityStorage::Load(FileBuffer& file, EntityMaker maker)
{
    uint32_t count = 0;
    if (!ReadField(file, count)) {
        engine::log("Passive entities: the file ends before its record count");
        return false;
    }
    // Every record holds at least its kind code.
    const uint32_t bounded = std::min(count, file.GetRemaining() / kCodeBytes);
    // With 1000 records announced and 400 bytes left, at most 100 are read and Load returns false.
    if (bounded < count)
        engine::log("Passive entities: %u records announced, at most %u fit", count, bounded);
    _entities.reserve(_entities.size() + bounded);
    for (uint32_t record = 0; record < bounded; ++record) {
        uint32_t code = 0;
        if (!ReadField(file, code)) {
            engine::log("Passive entities: the file ends before record %u", record + 1);
            return false;
        }
        // Null entries never join the free list, so Insert does not reuse these positions.
        if (code == kEmptyRecord) {
            _entities.push_back(nullptr);
            continue;
        }
        std::unique_ptr<Entity> entity;
        {
            // Only the maker's construction runs in the scope; entities made later, during
            // ReadFromFile, do not come from this arena.
            const EntityArena::Scope scope(_arena);
            entity = maker(code);
        }
        if (!entity) {
            // A body carries no length: nothing after it can be found.
            engine::log("Passive entities: record %u has the unknown kind code 0x%08x; the load ends there",
                        record + 1, code);
            return false;
        }
        if (!entity->ReadFromFile(file)) {
            engine::log("Passive entities: record %u names no prototype of its class; its place stays empty",
                        record + 1);
            // Runs the destructor now; an arena-made entity's memory stays with the arena until
            // Clear.
            entity.reset();
        }
        if (entity)
            Adopt(*entity, static_cast<uint32_t>(_entities.size()));
        _entities.push_back(std::move(entity));
    }
    // True only when every announced record was read.
    return bounded == count;
}
