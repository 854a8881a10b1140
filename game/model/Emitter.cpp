/*
 * Drives an emitter's spawning. Each tick, HandleEvent calls SpawnStep while fewer spawns live
 * than the prototype allows. SpawnStep places the tick in the prototype's active and pause cycle,
 * and an accumulator decides how many times Spawn runs. Spawn creates an entity at a random
 * walkable cell within the spawn radius and records its handle in _spawns and a watcher in
 * _watchers at the same index; Forget removes both together when that spawn is destroyed.
 */
#include "game/model/Emitter.h"

#include "game/base/RandomRange.h"
#include "game/model/EmitterPrototype.h"
#include "game/model/FileFields.h"
#include "game/model/PrototypeAs.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/model/LayerGrid.h"
#include "game/model/EntityWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Shifts each emitter's cycle by its handle, so that emitters of one
// prototype do not all spawn on the same tick.
constexpr uint32_t kPhaseSalt = 0x39B192;
// Phases are kept to the low 24 bits of the shifted counter.
constexpr uint32_t kPhaseMask = 0xFFFFFF;
constexpr int kRandomMax = 32767;

// A period in whole ticks: 0 stays 0, anything shorter than a tick is one.
uint32_t PeriodTicks(float milliseconds)
{
    // Worked values at 40 ms a tick: 0 gives 0, 30 gives 1, 100 gives 2 by integer division, and
    // 1000 gives 25.
    if (milliseconds == 0.0f)
        return 0;
    if (milliseconds < 40.0f)
        return 1;
    return static_cast<uint32_t>(Entity::ParamToInt(milliseconds)) / 40;
}

} // namespace

bool Emitter::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadField(file, _accumulator);
    // The kept values are interleaved with the counter; _kept[4] is not in the file and keeps its
    // default.
    ReadField(file, _kept[0]);
    ReadField(file, _tickCounter);
    ReadField(file, _kept[1]);
    ReadField(file, _kept[2]);
    ReadField(file, _kept[3]);
    uint32_t spawns = 0;
    ReadField(file, spawns);
    // Only the count is used: the stored handles are skipped over, for the length BoundCount
    // returns times one word.
    file.Skip(BoundCount(spawns, file, sizeof(uint32_t)) * sizeof(uint32_t));
    uint32_t unused = 0;
    // One more word follows the list and is dropped.
    ReadField(file, unused);
    return usable;
}

bool Emitter::IsSheltered() const
{
    return GetPrototype() && GetPrototype()->HasFlags(EntityPrototype::kFlagSheltered);
}

int Emitter::HandleEvent(int type, intptr_t a, intptr_t b)
{
    const EmitterPrototype* prototype = PrototypeAs<EmitterPrototype>(*this);
    switch (type) {
    case kEntityTick:
        // The tick counter advances only on ticks that run a step, so the cycle of a full or
        // released emitter stands still.
        if (prototype && _spawns.size() < prototype->GetMaxSpawns() && !IsReleased()) {
            SpawnStep();
            ++_tickCounter;
        }
        break;
    case kEntityCreated:
        if (prototype) {
            // Bounded: the maximum comes from the prototype file.
            const size_t room = std::min<size_t>(prototype->GetMaxSpawns(), 1024);
            _spawns.reserve(room);
            _watchers.reserve(room);
        }
        break;
    case kEntityDeleted:
        _watchers.clear();
        _spawns.clear();
        break;
    case kEntityWatchedChanged:
        // Here b carries the destroyed subject's ObserverRecord, whose observer is matched against
        // the watchers.
        if (a == kSubjectDestroyed && b != 0)
            Forget(reinterpret_cast<const ObserverRecord*>(b)->observer);
        break;
    default:
        break;
    }
    return Object::HandleEvent(type, a, b);
}

void Emitter::Forget(const Observer* watcher)
{
    // Only the first watcher at this address is removed, together with the spawn at its index; an
    // unknown watcher changes nothing.
    for (size_t i = 0; i < _watchers.size(); ++i) {
        if (_watchers[i].get() != watcher)
            continue;
        _watchers.erase(_watchers.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < _spawns.size())
            _spawns.erase(_spawns.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Emitter::SpawnStep()
{
    // The prototype is dereferenced without a check, because HandleEvent calls this only when it
    // found one.
    const EmitterPrototype& prototype = *PrototypeAs<EmitterPrototype>(*this);
    const uint32_t active = PeriodTicks(prototype.GetActivePeriod());
    const uint32_t pause = PeriodTicks(prototype.GetPausePeriod());
    // Without a cycle the emitter rests (the cycle position would divide by 0).
    if (active + pause == 0)
        return;
    const uint64_t rate = prototype.GetSpawnsPerPeriod();
    // Example: 3 spawns per period and 2 cycles stop the emitter after 6 spawns in total; a
    // negative total counts as 0.
    if (prototype.GetCycles() != 0 && static_cast<uint64_t>(std::max(_totalSpawned, 0)) >= rate * prototype.GetCycles())
        return;
    // Subtracting the handle-derived offset gives each emitter its own start in the cycle; the
    // 24-bit mask keeps the phase small enough for the float below to hold it exactly.
    const uint32_t phase = (static_cast<uint32_t>(_tickCounter) - (GetHandle() ^ kPhaseSalt) - 1) & kPhaseMask;
    const float period = static_cast<float>(active + pause);
    const float phaseF = static_cast<float>(phase);
    // A float modulo: with 2 active and 3 pause ticks the period is 5, and positions 0 and 1 of
    // each period are active.
    const float position = phaseF - std::floor(phaseF / period) * period;
    if (static_cast<float>(active) <= position)
        return;
    // Each active tick adds rate/active, so one active part adds up to the rate: a rate of 3 over
    // 2 active ticks adds 1.5 per tick, giving 1 spawn and then 2 with the carried 0.5. A failed
    // Spawn still uses up its unit.
    _accumulator += static_cast<float>(rate) / static_cast<float>(active);
    while (_accumulator >= 1.0f) {
        _accumulator -= 1.0f;
        Spawn(prototype);
    }
}

void Emitter::Spawn(const EmitterPrototype& prototype)
{
    EntityWorld* world = GetWorld();
    const uint32_t id = prototype.GetSpawnedPrototype();
    // A spawned prototype id of 0 means the manager's default prototype.
    const EntityPrototype* spawned = GetPrototypeById(id == 0 ? PrototypesManager::kDefaultId : id);
    const float radius = static_cast<float>(prototype.GetSpawnRadius());
    // Both draws are taken before the checks below, so they are used up even when nothing spawns.
    const int r1 = RandomDraw();
    const int r2 = RandomDraw();
    if (!world || !spawned)
        return;
    const engine::Vec3& at = GetPosition();
    // A draw of 0 gives the position minus the radius; one of kRandomMax gives the position plus
    // the radius.
    float x = at.x + static_cast<float>(r1) * 2.0f * radius / kRandomMax - radius;
    float y = at.y + static_cast<float>(r2) * 2.0f * radius / kRandomMax - radius;
    const float ownHeight = prototype.GetSize().z;
    const float spawnedHeight =
        spawned->IsA(ObjectPrototype::kCode) ? static_cast<const ObjectPrototype*>(spawned)->GetSize().z : 0.0f;
    float z = 0.0f;
    LayerGrid& grid = world->GetLayerGrid();
    // The cell is taken before the point moves to its centre: the 16-bit
    // cell numbers would wrap a point far outside into the grid.
    const uint32_t* cell = grid.GetCellAtWorld(Entity::ParamToInt(x), Entity::ParamToInt(y));
    if (spawned->HasFlags(EntityPrototype::kFlagFreePosition)) {
        // Taking each z as a centre, this puts the spawned entity's bottom level with the
        // emitter's bottom.
        z = at.z - ownHeight / 2.0f + spawnedHeight / 2.0f;
    } else {
        // Otherwise the entity rests half its height above 0, or below 0 when flagged below
        // ground, and moves to the centre of its cell.
        z = spawned->HasFlags(EntityPrototype::kFlagsBelowGround) ? -spawnedHeight / 2.0f : spawnedHeight / 2.0f;
        uint16_t cellX = 0;
        uint16_t cellY = 0;
        grid.WorldToCell({x, y}, cellX, cellY);
        grid.CellToWorld(cellX, cellY, x, y);
    }
    constexpr uint32_t kWalkable = LayerGrid::kGround | LayerGrid::kFree;
    // A point outside the grid, or a cell lacking either the ground or the free bit, spawns
    // nothing.
    if (!cell || (*cell & kWalkable) != kWalkable)
        return;
    Entity* entity = world->CreateEntity(spawned, 0);
    if (!entity)
        return;
    // The spawn is counted toward the cycle limit and recorded even when the entity is not an
    // object.
    ++_totalSpawned;
    _spawns.push_back(entity->GetHandle());
    _watchers.push_back(std::make_unique<ObserverEntity>(entity, this));
    if (entity->IsObject()) {
        auto* object = static_cast<Object*>(entity);
        object->SetWorldPosition({x, y, z}, true);
        object->HandleEvent(kEntityPlaced, 0, 0);
    }
}
