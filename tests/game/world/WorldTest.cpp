/*
 * Tests how World and WorldManager store, number, look up and delete entities. Prototypes flagged
 * global put their entities in the manager's table with handles of 0x80000000 plus index plus one;
 * other prototypes use the world's own table with plain handles. Test prototypes are
 * RecordingPrototype instances that append each event to the fixture's events vector, and
 * RecordingObserver appends "name:type" for each notification from its subject. The tests check
 * the order of these steps, when freed global indices come back (only after Tick, last freed
 * first) and what unloading deletes.
 */
#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/EntityPrototype.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/RecordingEntity.h"
#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::testing::EntityEventRecord;
using game::testing::RecordingObserver;
using game::testing::RecordingPrototype;

namespace {

constexpr uint32_t kGlobalFlag = EntityPrototype::kFlagGlobal;

using TestPrototype = RecordingPrototype<ActivePrototype, Active>;

class WorldTest : public ::testing::Test {
protected:
    WorldTest()
    {
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
    }

    TestPrototype* AddPrototype(int32_t id, uint32_t flags)
    {
        // The prototype keeps a pointer to events, and the manager's prototype store takes
        // ownership; the raw pointer returned stays valid while the manager lives.
        auto prototype = std::make_unique<TestPrototype>(id, flags, &events);
        TestPrototype* stored = prototype.get();
        manager.GetPrototypes().Store(std::move(prototype));
        return stored;
    }

    // Declared before manager so that it is destroyed after it; events the manager sends to
    // entities during teardown can still be recorded.
    std::vector<EntityEventRecord> events;
    WorldManager manager;
    World* world = nullptr;
};

TEST_F(WorldTest, GlobalHandlesReuseIndicesOnlyAfterTheTick)
{
    const EntityPrototype* prototype = AddPrototype(10, kGlobalFlag);
    Entity* a = world->CreateEntity(prototype, 0);
    Entity* b = world->CreateEntity(prototype, 0);
    Entity* c = world->CreateEntity(prototype, 0);
    EXPECT_EQ(a->GetHandle(), 0x80000001u);
    EXPECT_EQ(b->GetHandle(), 0x80000002u);
    EXPECT_EQ(c->GetHandle(), 0x80000003u);
    EXPECT_EQ(GetEntityByHandle(0x80000002u), b);

    // The handle stops resolving at once, but index 2 stays reserved until the tick, so the next
    // entity gets index 4.
    world->DeleteEntity(b);
    EXPECT_EQ(GetEntityByHandle(0x80000002u), nullptr);
    EXPECT_TRUE(b->IsReleased()); // still a valid object until the tick ends
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000004u);

    // The tick releases the freed index, and the next creation reuses 2.
    manager.Tick();
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000002u);
}

TEST_F(WorldTest, TheLastFreedIndexIsTakenFirst)
{
    const EntityPrototype* prototype = AddPrototype(10, kGlobalFlag);
    world->CreateEntity(prototype, 0);
    Entity* b = world->CreateEntity(prototype, 0);
    Entity* c = world->CreateEntity(prototype, 0);
    // Index 2 is freed before 3, so after the tick 3 comes back first, then 2, and only then a new
    // index 4.
    world->DeleteEntity(b);
    world->DeleteEntity(c);
    manager.Tick();
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000003u);
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000002u);
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000004u);
}

TEST_F(WorldTest, HandlesThatNameNoLiveEntityResolveToNull)
{
    const EntityPrototype* prototype = AddPrototype(10, kGlobalFlag);
    Entity* a = world->CreateEntity(prototype, 0);
    world->DeleteEntity(world->CreateEntity(prototype, 0));
    manager.Tick();
    // Index 0 (the bare top bit), all bits set, index 2 freed and released by the tick, index 3
    // never used, and an index far past the table all resolve to null.
    for (const uint32_t handle : {0u, 0x80000000u, 0xFFFFFFFFu, 0x80000002u, 0x80000003u, 0x8000FFFFu})
        EXPECT_EQ(GetEntityByHandle(handle), nullptr) << std::hex << handle;
    EXPECT_EQ(GetEntityByHandle(0x80000001u), a);
}

TEST_F(WorldTest, LocalEntitiesLiveInTheWorldsOwnTable)
{
    const EntityPrototype* global = AddPrototype(10, kGlobalFlag);
    const EntityPrototype* local = AddPrototype(11, 0);
    Entity* g = world->CreateEntity(global, 0);
    Entity* first = world->CreateEntity(local, 0);
    Entity* second = world->CreateEntity(local, 0);
    // Local handles have no top bit: the first local entity is 1 even though a global one already
    // holds global handle 0x80000001.
    EXPECT_EQ(first->GetHandle(), 1u);
    EXPECT_EQ(second->GetHandle(), 2u);
    EXPECT_EQ(world->GetEntities().GetSize(), 2u);
    EXPECT_EQ(manager.GetEntities().GetSize(), 1u);

    // One lookup tells the two tables apart by the top bit.
    EXPECT_EQ(ResolveEntityHandle(1u, world), first);
    EXPECT_EQ(ResolveEntityHandle(0x80000001u, world), g);
    // A local handle needs a world to resolve against; with null it resolves to nothing.
    EXPECT_EQ(ResolveEntityHandle(1u, nullptr), nullptr);

    // A local entity keeps its slot until the world goes, whatever the tick.
    world->DeleteEntity(first);
    manager.Tick();
    EXPECT_EQ(ResolveEntityHandle(1u, world), nullptr);
    EXPECT_EQ(world->GetEntities().GetAt(0), first);
    // Slot 0 still holds the deleted entity, so local index 1 is not reused and the new entity
    // gets 3.
    EXPECT_EQ(world->CreateEntity(local, 0)->GetHandle(), 3u);
}

TEST_F(WorldTest, CreationAndDeletionRunTheirStepsInOrder)
{
    const EntityPrototype* prototype = AddPrototype(10, kGlobalFlag);
    std::vector<std::string> log;
    RecordingObserver worldLog(world, "world", log);
    Entity* entity = world->CreateEntity(prototype, 77);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kEntityCreated);
    // The second argument of CreateEntity reaches the prototype with the creation event.
    EXPECT_EQ(events[0].a, 77);
    EXPECT_EQ(entity->GetPrototype(), prototype);
    EXPECT_EQ(entity->GetWorld(), world);
    EXPECT_EQ(log, std::vector<std::string>({"world:37"}));
    // The world notifies its observers with 37 and passes the new entity's pointer as the first
    // value.
    EXPECT_EQ(worldLog.lastA, reinterpret_cast<intptr_t>(entity));

    // Event 4 to the entity first, then its observers, then the world's.
    RecordingObserver entityLog(entity, "entity", log);
    auto* recording = static_cast<game::testing::RecordingEntity<Active>*>(entity);
    recording->onEvent = [&](Entity&, int type) { log.push_back("event:" + std::to_string(type)); };
    world->DeleteEntity(entity);
    EXPECT_EQ(log, std::vector<std::string>({"world:37", "event:4", "entity:0", "world:38"}));
    EXPECT_EQ(entityLog.lastA, reinterpret_cast<intptr_t>(entity));
}

TEST_F(WorldTest, DeletingTwiceOrDuringTheOwnTickIsHarmless)
{
    TestPrototype* prototype = AddPrototype(10, kGlobalFlag | EntityPrototype::kFlagStatic);
    // The handler deletes the entity during its own tick and then deletes it again; the second
    // call must not repeat the deletion.
    prototype->onEvent = [&](Entity& self, int type) {
        if (type == kEntityTick) {
            self.GetWorld()->DeleteEntity(&self);
            // Still a valid object for the rest of its tick.
            EXPECT_TRUE(self.IsReleased());
            self.GetWorld()->DeleteEntity(&self);
        }
    };
    Entity* entity = world->CreateEntity(prototype, 0);
    world->CreateEntity(prototype, 0);
    manager.Tick();
    // Each was deleted once: events 2, 1, 4 and no second 4.
    int deletions = 0;
    for (const EntityEventRecord& record : events)
        deletions += record.type == kEntityDeleted && record.entity == entity;
    EXPECT_EQ(deletions, 1);
    // Slot 0 of the manager's table is cleared by the end of the tick.
    EXPECT_EQ(manager.GetEntities().GetAt(0), nullptr);
    // Both indices came back once each.
    prototype->onEvent = nullptr;
    // The first entity's index 1 was freed before the second's index 2 during the tick, so 2 is
    // handed out first, then 1, then a new 3.
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000002u);
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000001u);
    EXPECT_EQ(world->CreateEntity(prototype, 0)->GetHandle(), 0x80000003u);
}

TEST_F(WorldTest, CreationByIdRefusesIdsWithoutAPrototype)
{
    AddPrototype(PrototypesManager::kDefaultId, kGlobalFlag);
    AddPrototype(5, 0);
    engine::testing::LogCapture logs;
    // Id 0 resolves to the default prototype.
    EXPECT_EQ(world->CreateEntityById(0, 0)->GetPrototype()->GetId(), PrototypesManager::kDefaultId);
    EXPECT_EQ(world->CreateEntityById(5, 0)->GetPrototype()->GetId(), 5);
    // An unknown id, one far out of range, a negative id and a null prototype each give null.
    EXPECT_EQ(world->CreateEntityById(6, 0), nullptr);
    EXPECT_EQ(world->CreateEntityById(4000, 0), nullptr);
    EXPECT_EQ(world->CreateEntityById(-1, 0), nullptr);
    EXPECT_EQ(world->CreateEntity(nullptr, 0), nullptr);
    EXPECT_EQ(logs.lines().size(), 4u);
}

TEST_F(WorldTest, UnloadingTheWorldDeletesEveryGlobalEntity)
{
    const EntityPrototype* global = AddPrototype(10, kGlobalFlag);
    const EntityPrototype* local = AddPrototype(11, 0);
    world->CreateEntity(global, 0);
    world->CreateEntity(global, 0);
    world->CreateEntity(local, 0);
    std::vector<std::string> log;
    RecordingObserver worldLog(world, "world", log);
    manager.UnloadWorlds();
    EXPECT_EQ(manager.GetCurrentWorld(), nullptr);
    EXPECT_EQ(manager.GetEntities().GetSize(), 0u);
    // One 38 per global entity, then 0 from the world itself; the observer is detached afterwards.
    EXPECT_EQ(log, std::vector<std::string>({"world:38", "world:38", "world:0"}));
    EXPECT_EQ(worldLog.GetSubject(), nullptr);
    int deletions = 0;
    for (const EntityEventRecord& record : events)
        deletions += record.type == kEntityDeleted;
    EXPECT_EQ(deletions, 2); // local entities go with their table, unannounced
}

} // namespace
