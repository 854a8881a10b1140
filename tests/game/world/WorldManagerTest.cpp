/*
 * Tests WorldManager: which entity kinds a tick reaches, the server-id lookup and the holder-facts
 * index it keeps, world loading and teardown, the global object-model accessors, world paths,
 * sample prototypes, nations and environments. The fixture loads the world "test" and hands out
 * RecordingPrototype objects that share one event vector. Every entity built from those prototypes
 * logs into that vector, and TicksByKind counts its tick records by kind code. The lookup tests
 * compare FindEntityById with ScanForServerId, a plain scan in index order. HolderFactsMismatch
 * checks the facts the table keeps about each id's first holder.
 */
#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/Deposit.h"
#include "game/model/DepositPrototype.h"
#include "game/model/Effect.h"
#include "game/model/EffectPrototype.h"
#include "game/model/Emitter.h"
#include "game/model/EmitterPrototype.h"
#include "game/model/Flare.h"
#include "game/model/FlarePrototype.h"
#include "game/model/Group.h"
#include "game/model/GroupPrototype.h"
#include "game/model/Hero.h"
#include "game/model/HeroPrototype.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Light.h"
#include "game/model/LightPrototype.h"
#include "game/model/Location.h"
#include "game/model/LocationPrototype.h"
#include "game/model/ObjectComposite.h"
#include "game/model/ObjectCompositePrototype.h"
#include "game/model/ObserverDestroy.h"
#include "game/model/Person.h"
#include "game/model/PersonPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Quest.h"
#include "game/model/QuestPrototype.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/world/NightEnvironment.h"
#include "game/world/SkyBoxEnvironment.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/FileUtils.h"

#include "tests/support/RecordingEntity.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using game::testing::EntityEventRecord;
using game::testing::RecordingPrototype;
using engine::testing::TempDir;

namespace {

// Short aliases for the prototype flags the tests combine. A prototype needs neither, as the
// Active with flags 0 in the destruction test shows.
constexpr uint32_t kGlobal = EntityPrototype::kFlagGlobal;
constexpr uint32_t kStatic = EntityPrototype::kFlagStatic;

// events is declared before manager, so it is destroyed after it and stays valid for as long as
// the manager and its entities exist.
class WorldManagerTest : public ::testing::Test {
protected:
    WorldManagerTest()
    {
        // A world has to be loaded before GetCurrentWorld is read; the tests then use this cached
        // pointer.
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
    }

    template <typename PrototypeClass, typename EntityClass>
    RecordingPrototype<PrototypeClass, EntityClass>* Add(int32_t id, uint32_t flags)
    {
        // Passing &events makes every entity of this prototype log into the fixture's vector. The
        // prototypes manager takes ownership, and the returned raw pointer stays usable while the
        // manager lives.
        auto prototype = std::make_unique<RecordingPrototype<PrototypeClass, EntityClass>>(id, flags, &events);
        auto* stored = prototype.get();
        manager.GetPrototypes().Store(std::move(prototype));
        return stored;
    }

    // Only tick records are counted. Kinds that got no tick are absent rather than 0, so an
    // expected map lists only the kinds that were ticked.
    std::map<uint32_t, int> TicksByKind() const
    {
        std::map<uint32_t, int> ticks;
        for (const EntityEventRecord& record : events) {
            if (record.type == kEntityTick)
                ++ticks[record.kind];
        }
        return ticks;
    }

    std::vector<EntityEventRecord> events;
    WorldManager manager;
    World* world = nullptr;
};

// Ids 7 and 8 are both Actives and differ only by kStatic, yet one Active tick is expected. Flare
// and ObjectComposite are not static but get no tick, so the static flag alone does not decide
// which entities are ticked.
TEST_F(WorldManagerTest, TickReachesTheTickingKindsByTheirExactCode)
{
    Add<PersonPrototype, Person>(1, kGlobal);
    Add<RobotPrototype, Robot>(2, kGlobal);
    Add<GroupPrototype, Group>(3, kGlobal);
    Add<EffectPrototype, Effect>(4, kGlobal);
    Add<LightPrototype, Light>(5, kGlobal);
    Add<EmitterPrototype, Emitter>(6, kGlobal);
    Add<ActivePrototype, Active>(7, kGlobal | kStatic);
    Add<ActivePrototype, Active>(8, kGlobal);
    Add<HeroPrototype, Hero>(9, kGlobal | kStatic);
    Add<ItemPrototype, Item>(10, kGlobal | kStatic);
    Add<DepositPrototype, Deposit>(11, kGlobal | kStatic);
    Add<LocationPrototype, Location>(12, kGlobal | kStatic);
    Add<QuestPrototype, Quest>(13, kGlobal | kStatic);
    Add<FlarePrototype, Flare>(14, kGlobal);
    Add<ObjectCompositePrototype, ObjectComposite>(15, kGlobal);
    for (int32_t id = 1; id <= 15; ++id)
        ASSERT_NE(world->CreateEntityById(id, 0), nullptr);

    manager.Tick();
    const std::map<uint32_t, int> expected = {
        {Kind::kPerson, 1}, {Kind::kRobot, 1}, {Kind::kGroup, 1}, {Kind::kEffect, 1},
        {Kind::kLight, 1},  {Kind::kEmitter, 1}, {Kind::kActive, 1},
    };
    EXPECT_EQ(TicksByKind(), expected);
    // Each Tick advances the counter by one, so one call leaves it at 1.
    EXPECT_EQ(manager.GetTickCounter(), 1);
}

TEST_F(WorldManagerTest, EntitiesCreatedDuringTheTickAreReachedInIt)
{
    auto* person = Add<PersonPrototype, Person>(1, kGlobal);
    Add<RobotPrototype, Robot>(2, kGlobal);
    int created = 0;
    // The created counter makes only the first tick create the robot. The robot is made during the
    // tick and is still expected to tick once in that same pass.
    person->onEvent = [&](Entity& self, int type) {
        if (type == kEntityTick && created++ == 0)
            self.GetWorld()->CreateEntityById(2, 0);
    };
    world->CreateEntityById(1, 0);
    manager.Tick();
    const std::map<uint32_t, int> expected = {{Kind::kPerson, 1}, {Kind::kRobot, 1}};
    EXPECT_EQ(TicksByKind(), expected);
}

// The deleted person is never ticked, even though its index is only freed later by ReleasePending.
TEST_F(WorldManagerTest, ReleasedEntitiesGetNoTick)
{
    Add<PersonPrototype, Person>(1, kGlobal);
    Entity* person = world->CreateEntityById(1, 0);
    world->DeleteEntity(person);
    manager.Tick();
    EXPECT_TRUE(TicksByKind().empty());
}

// b and c share 501, and the earlier entry b wins until it is deleted. Ids 0 and -1 are never
// found, even when an entity has set one of them.
TEST_F(WorldManagerTest, FindsTheFirstLiveEntityOfAServerId)
{
    Add<RobotPrototype, Robot>(2, kGlobal);
    Entity* a = world->CreateEntityById(2, 0);
    Entity* b = world->CreateEntityById(2, 0);
    Entity* c = world->CreateEntityById(2, 0);
    a->SetServerId(500);
    b->SetServerId(501);
    c->SetServerId(501);
    EXPECT_EQ(manager.FindEntityById(500), a);
    EXPECT_EQ(manager.FindEntityById(501), b);
    world->DeleteEntity(b);
    EXPECT_EQ(manager.FindEntityById(501), c);
    EXPECT_EQ(manager.FindEntityById(502), nullptr);
    a->SetServerId(-1);
    EXPECT_EQ(manager.FindEntityById(-1), nullptr);
    EXPECT_EQ(manager.FindEntityById(0), nullptr);
}

// What FindEntityById must give: the first live entry of the table, in index
// order, with the id.
Entity* ScanForServerId(EntityStorage& table, int32_t serverId)
{
    // 0 and -1 mean "no id", so they match nothing, whoever holds them.
    if (serverId == 0 || serverId == -1)
        return nullptr;
    for (size_t i = 0; i < table.GetSize(); ++i) {
        Entity* entity = table.GetAt(i);
        // Released entries are skipped even while they still sit in the table.
        if (entity && !entity->IsReleased() && entity->GetServerId() == serverId)
            return entity;
    }
    return nullptr;
}

TEST_F(WorldManagerTest, TheLookupBySharedIdFollowsTheTableOrderThroughDeletionAndReuse)
{
    Add<ActivePrototype, Active>(7, kGlobal);
    EntityStorage& table = manager.GetEntities();
    Entity* a = world->CreateEntityById(7, 0);
    Entity* b = world->CreateEntityById(7, 0);
    Entity* c = world->CreateEntityById(7, 0);
    // The later entity takes the id first; the earlier one still wins.
    c->SetServerId(600);
    // c sets the id before b, but b has the lower index, so b is found.
    b->SetServerId(600);
    EXPECT_EQ(manager.FindEntityById(600), b);

    // Deleted, b is passed over at once, before its index is freed.
    world->DeleteEntity(b);
    EXPECT_EQ(manager.FindEntityById(600), c);
    // Re-added in the same tick: a new index after c.
    Entity* d = world->CreateEntityById(7, 0);
    d->SetServerId(600);
    // b's index is still pending release, so d gets the index after c rather than b's.
    EXPECT_EQ(d->GetHandle(), 0x80000004u);
    EXPECT_EQ(manager.FindEntityById(600), c);

    // After the tick b's index is taken again, ahead of c.
    table.ReleasePending();
    Entity* e = world->CreateEntityById(7, 0);
    // After ReleasePending, e takes the handle b had, which lies before c in index order. e only
    // wins once it actually holds 600.
    EXPECT_EQ(e->GetHandle(), 0x80000002u);
    EXPECT_EQ(manager.FindEntityById(600), c);
    e->SetServerId(600);
    EXPECT_EQ(manager.FindEntityById(600), e);

    // An id given up is found no more; a copy carries the id along.
    e->SetServerId(-1);
    // e gives the id up with -1 and c with 0, which leaves d. Copying d onto a carries 600 to the
    // earliest index.
    c->SetServerId(0);
    EXPECT_EQ(manager.FindEntityById(600), d);
    d->CopyTo(*a);
    EXPECT_EQ(manager.FindEntityById(600), a);
    // The index must agree with the scan for the held id and for both "no id" values.
    for (int32_t id : {600, 0, -1})
        EXPECT_EQ(manager.FindEntityById(id), ScanForServerId(table, id)) << id;

    // A cleared table finds nothing, and a new entity is found again.
    table.Clear();
    EXPECT_EQ(manager.FindEntityById(600), nullptr);
    // After Clear the index starts empty and still picks up entities created afterwards.
    Entity* f = world->CreateEntityById(7, 0);
    f->SetServerId(600);
    EXPECT_EQ(manager.FindEntityById(600), f);
}

// What the index must keep of an id's first holder (EntityStorage::
// HolderFacts), read from the first entry of the table, in index order, that
// holds the id, released or not: empty when it keeps that, else what differs.
std::string HolderFactsMismatch(EntityStorage& table, int32_t serverId)
{
    // Unlike ScanForServerId, released entries count here, so the index keeps a released first
    // holder's facts until its entry leaves the table.
    const Entity* first = nullptr;
    if (serverId != 0 && serverId != -1) {
        for (size_t i = 0; i < table.GetSize() && !first; ++i) {
            const Entity* entity = table.GetAt(i);
            if (entity && entity->GetServerId() == serverId)
                first = entity;
        }
    }
    EntityStorage::HolderFacts facts;
    // Whether facts exist must match whether any entry holds the id; otherwise a message names
    // which side is wrong.
    const bool found = table.GetHolderFacts(serverId, facts);
    std::string mismatch;
    if (found != (first != nullptr))
        return found ? "facts of an id nobody holds" : "no facts of a held id";
    if (!first)
        return mismatch;
    // Each differing field is appended with a leading space, so an empty string means every field
    // matched.
    if (facts.entity != first)
        mismatch += " entity";
    if (facts.prototype != first->GetPrototype())
        mismatch += " prototype";
    if (facts.kind != first->KindCode())
        mismatch += " kind";
    if (facts.handle != first->GetHandle())
        mismatch += " handle";
    if (facts.released != first->IsReleased())
        mismatch += " released";
    if (facts.contained != first->IsContained())
        mismatch += " contained";
    return mismatch;
}

// Every way a fact the index keeps of an id's first holder changes reaches
// the index: each case changes something of it, and the index follows.
TEST_F(WorldManagerTest, TheIndexKeepsTheFirstHoldersFactsThroughEveryChange)
{
    Add<ActivePrototype, Active>(7, kGlobal);
    Add<RobotPrototype, Robot>(2, kGlobal);
    // other gives the "prototype set" and copy cases a second prototype to switch to.
    const EntityPrototype* other = Add<RobotPrototype, Robot>(3, kGlobal);
    EntityStorage& table = manager.GetEntities();
    auto* box = static_cast<Active*>(world->CreateEntityById(7, 0));
    // earlier has a lower index than robot and no id; robot is the first holder and later is the
    // second holder of the same id.
    struct Parts {
        Entity* earlier;
        Robot* robot;
        Robot* later;
    };
    // The box's handle is read each time the place is built, placing into its contents in any
    // slot.
    const auto inBox = [box] { return ItemPlace{ItemPlace::kContents, ItemPlace::kAnySlot, 0, box->GetHandle()}; };
    const auto moveTo = [](Entity* entity, ItemPlace place) {
        // The place is passed by address as an intptr_t; it is the lambda's own copy and lives for
        // the length of the call.
        entity->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&place), 1);
    };
    // prepare, when present, runs before the "before" check, so the change starts from a state the
    // index already agrees with.
    const struct {
        const char* what;
        std::function<void(Parts&)> prepare;
        std::function<void(Parts&)> change;
    } cases[] = {
        {"deleted by its world", nullptr, [this](Parts& p) { world->DeleteEntity(p.robot); }},
        {"flags set", nullptr, [](Parts& p) { p.robot->SetFlags(p.robot->GetFlags() | Entity::kFlagReleased); }},
        {"handle set", nullptr, [](Parts& p) { p.robot->SetHandle(p.robot->GetHandle() + 100); }},
        {"prototype set", nullptr, [other](Parts& p) { p.robot->SetPrototype(other); }},
        {"place set", nullptr, [&](Parts& p) { p.robot->SetPlace(inBox()); }},
        {"moved into a container", nullptr, [&](Parts& p) { moveTo(p.robot, inBox()); }},
        {"moved out into the world", [&](Parts& p) { moveTo(p.robot, inBox()); },
         [&](Parts& p) { moveTo(p.robot, ItemPlace{ItemPlace::kContents, ItemPlace::kAnySlot, 0, 0}); }},
        {"placed in the world", [&](Parts& p) { p.robot->SetPlace(inBox()); },
         [](Parts& p) { p.robot->HandleEvent(kEntityPlaced, 0, 0); }},
        {"a copy written over it",
         [&](Parts& p) {
             // The copy then brings both a new prototype and a contained place onto robot.
             p.later->SetPrototype(other);
             p.later->SetPlace(inBox());
         },
         [](Parts& p) { p.later->CopyTo(*p.robot); }},
        {"the id taken by an earlier entry", nullptr, [](Parts& p) { p.earlier->SetServerId(p.robot->GetServerId()); }},
        {"the id given up", nullptr, [](Parts& p) { p.robot->SetServerId(0); }},
        {"destroyed, the next holder after it", nullptr,
         [&](Parts& p) {
             // Once robot's entry is released and removed, later becomes the first holder, which
             // changes the entity the facts point at.
             world->DeleteEntity(p.robot);
             table.ReleasePending();
         }},
    };
    // Each case gets a fresh id from 801 upward and new entities, so no case inherits holders from
    // an earlier one.
    int32_t id = 800;
    for (const auto& c : cases) {
        ++id;
        Parts parts{world->CreateEntityById(7, 0), static_cast<Robot*>(world->CreateEntityById(2, 0)),
                    static_cast<Robot*>(world->CreateEntityById(2, 0))};
        parts.robot->SetServerId(id);
        parts.later->SetServerId(id);
        if (c.prepare)
            c.prepare(parts);
        ASSERT_EQ(HolderFactsMismatch(table, id), "") << c.what << ", before";
        EntityStorage::HolderFacts before;
        ASSERT_TRUE(table.GetHolderFacts(id, before));
        c.change(parts);
        EXPECT_EQ(HolderFactsMismatch(table, id), "") << c.what;
        EntityStorage::HolderFacts after;
        ASSERT_TRUE(table.GetHolderFacts(id, after)) << c.what;
        // Requiring some field to differ checks that each case exercises a change to the kept
        // facts, not just a no-op.
        EXPECT_TRUE(after.entity != before.entity || after.prototype != before.prototype || after.kind != before.kind
                    || after.handle != before.handle || after.released != before.released
                    || after.contained != before.contained)
            << c.what << " changes nothing the index keeps";
    }
}

// A long run of creations, deletions, ticks, copies, id and place changes
// over a few ids: after every step each id finds what the scan finds, and
// the index keeps its first holder's facts.
TEST_F(WorldManagerTest, TheLookupAgreesWithTheScanAtEveryStep)
{
    Add<ActivePrototype, Active>(7, kGlobal);
    EntityStorage& table = manager.GetEntities();
    std::vector<Entity*> live;
    // A fixed seed makes the 3000 steps the same on every run, so a failing step number can be
    // reproduced.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // The low 8 bits of the linear congruential state are dropped before the modulo.
        return (seed >> 8) % bound;
    };
    // -1 and 0 among the ids: an entity may give its id up.
    const auto anyId = [&next] { return static_cast<int32_t>(next(7)) - 1; };
    for (int step = 0; step < 3000; ++step) {
        // Values 0 to 3 create (4 in 11), 4 and 5 delete, 6 and 7 set an id, 8 copies, 9 releases
        // pending indices and 10 moves. An empty live list always creates.
        const uint32_t action = next(11);
        if (action < 4 || live.empty()) {
            Entity* entity = world->CreateEntityById(7, 0);
            entity->SetServerId(anyId());
            live.push_back(entity);
        } else if (action < 6) {
            // Erasing from live keeps deleted pointers from being picked again.
            const size_t at = next(static_cast<uint32_t>(live.size()));
            world->DeleteEntity(live[at]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (action < 8) {
            live[next(static_cast<uint32_t>(live.size()))]->SetServerId(anyId());
        } else if (action < 9) {
            // Both picks are independent, so an entity may be copied onto itself.
            live[next(static_cast<uint32_t>(live.size()))]->CopyTo(*live[next(static_cast<uint32_t>(live.size()))]);
        } else if (action < 10) {
            table.ReleasePending();
        } else {
            // Into another entity's contents or out into the world.
            const uint32_t holder = next(2) ? live[next(static_cast<uint32_t>(live.size()))]->GetHandle() : 0;
            static_cast<Active*>(live[next(static_cast<uint32_t>(live.size()))])
                ->SetPlace(ItemPlace{ItemPlace::kContents, ItemPlace::kAnySlot, 0, holder});
        }
        // All seven ids from -1 to 5 are checked after every step, including the two "no id"
        // values.
        for (int32_t id = -1; id <= 5; ++id) {
            // The dispatcher's cache hints walk the same index in any state of it.
            table.PrefetchIdSlot(id);
            table.PrefetchHolderEntry(id);
            table.PrefetchHolder(id);
            ASSERT_EQ(manager.FindEntityById(id), ScanForServerId(table, id)) << "step " << step << ", id " << id;
            ASSERT_EQ(HolderFactsMismatch(table, id), "") << "step " << step << ", id " << id;
        }
    }
}

TEST_F(WorldManagerTest, LoadingAWorldReplacesTheLastAndAnnouncesItsTable)
{
    struct Watcher : ObserverDestroy {
        using ObserverDestroy::ObserverDestroy;
        // Only the event code and the first argument are kept, so the last notification wins.
        void OnNotify(int event, intptr_t a, intptr_t) override
        {
            lastEvent = event;
            table = a;
        }
        int lastEvent = -1;
        intptr_t table = 0;
    } watcher(&manager);
    Add<RobotPrototype, Robot>(2, kGlobal);
    world->CreateEntityById(2, 0);

    EXPECT_TRUE(manager.LoadWorld("second"));
    World* second = manager.GetCurrentWorld();
    EXPECT_EQ(manager.GetCurrentWorldName(), "second");
    EXPECT_EQ(watcher.lastEvent, kWorldLoading);
    // The announced table is the new world's, not the one being replaced.
    EXPECT_EQ(watcher.table, reinterpret_cast<intptr_t>(&second->GetEntities()));
    // The robot lived in the first world; the manager's table now belongs to the second world and
    // is empty.
    EXPECT_EQ(manager.GetEntities().GetSize(), 0u);
}

TEST_F(WorldManagerTest, DestructionWithLiveEntitiesIsClean)
{
    // A second manager, separate from the fixture's, is created so its destruction can be watched
    // while the fixture's manager still exists.
    auto owned = std::make_unique<WorldManager>();
    Add<RobotPrototype, Robot>(2, kGlobal);
    Add<ActivePrototype, Active>(3, 0);
    owned->LoadWorld("x");
    EXPECT_EQ(GetWorldManager(), owned.get());
    owned->GetCurrentWorld()->CreateEntityById(2, 0);
    owned->GetCurrentWorld()->CreateEntityById(3, 0);
    owned.reset();
    // Once it is destroyed with live entities, the global accessors report nothing, and no entity
    // is found by handle.
    EXPECT_EQ(GetWorldManager(), nullptr);
    EXPECT_FALSE(HasWorldContext());
    EXPECT_EQ(GetEntityByHandle(0x80000001u), nullptr);
}

TEST_F(WorldManagerTest, AnswersTheObjectModelWhileItLives)
{
    Add<RobotPrototype, Robot>(2, kGlobal);
    auto* robot = static_cast<Robot*>(world->CreateEntityById(2, 0));
    robot->SetServerId(77);
    ASSERT_TRUE(HasWorldContext());
    EXPECT_EQ(GetCurrentEntityWorld(), world);
    EXPECT_EQ(World::From(robot->GetWorld()), world);
    EXPECT_EQ(World::From(static_cast<EntityWorld*>(nullptr)), nullptr);
    EXPECT_EQ(FindGlobalEntityById(77), robot);
    EXPECT_EQ(GetWorldPrototypes(), &manager.GetPrototypes());
    // The crime threshold is the server's once there are settings.
    manager.GetGameSettings().serverWordC = 10;
    robot->SetParam(Robot::kParamCrime, 6, false);
    EXPECT_EQ(robot->GetCrimeStatus(), 2);

    // The manager still exists, so the world context remains, but no world is current.
    manager.UnloadWorlds();
    EXPECT_TRUE(HasWorldContext());
    EXPECT_EQ(GetCurrentEntityWorld(), nullptr);
}

TEST(WorldManager, MakesWorldPaths)
{
    // With a null world name, the file lies directly under worlds/.
    EXPECT_EQ(WorldManager::MakeWorldPath(nullptr, "EntityPrototypes.bin"), "worlds/EntityPrototypes.bin");
    EXPECT_EQ(WorldManager::MakeWorldPath("Arena", "World.xml"), "worlds/Arena/World.xml");
}

TEST(WorldManager, LoadsTheSamplePrototypesAndTheWellKnownIds)
{
    // The sample prototypes are read from the resources/ directory.
    engine::FileUtils::getInstance()->setSearchPaths({"resources/"});
    WorldManager manager;
    manager.LoadPrototypes();
    EXPECT_EQ(manager.GetHeroSkillEngineeringId(), 3001);
    EXPECT_EQ(manager.GetHeroMoney1Id(), 3002);
    EXPECT_EQ(manager.GetHeroMoney2Id(), 3003);
    EXPECT_EQ(manager.GetNextCircleId(), 3004);
    // Id 0 falls back to the default prototype rather than returning null.
    ASSERT_NE(GetPrototypeOrDefault(0), nullptr);
    EXPECT_EQ(GetPrototypeOrDefault(0)->GetId(), PrototypesManager::kDefaultId);
    const auto* town = GetPrototypeAs<LocationPrototype>(500);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->GetLocationType(), LocationPrototype::kTypeCity);
}

TEST(WorldManager, LoadsTheNationsOnceAtTheFirstWorld)
{
    // The nations file lives in a temporary directory; it is not read at construction, only at the
    // first LoadWorld.
    TempDir dir;
    dir.write("worlds/Nations.xml", R"(<NationList><Nation Id="0" Name="First"/><Nation Id="1" Name="Second"/>
                                       </NationList>)");
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    WorldManager manager;
    EXPECT_TRUE(manager.GetNations().Empty());
    EXPECT_EQ(GetNation(0), nullptr);
    manager.LoadWorld("first");
    ASSERT_NE(GetNation(1), nullptr);
    EXPECT_EQ(GetNation(1)->name, "Second");
    // Only ids 0 and 1 were listed, so id 2 yields null.
    EXPECT_EQ(GetNation(2), nullptr);

    // Not read again for the next world.
    dir.write("worlds/Nations.xml", R"(<NationList><Nation Id="0" Name="Changed"/></NationList>)");
    manager.LoadWorld("second");
    EXPECT_EQ(manager.GetNations().Size(), 2u);
    // The first file's two nations are kept, so the rewritten name never appears.
    EXPECT_EQ(GetNation(0)->name, "First");
}

TEST(WorldManager, KeepsTheNightAndTheSkyBoxEnvironments)
{
    // These defaults hold without loading any world.
    WorldManager manager;
    ASSERT_NE(manager.GetEnvironment(0), nullptr);
    EXPECT_EQ(manager.GetEnvironment(0)->GetKind(), Environment::kNight);
    EXPECT_EQ(manager.GetEnvironment(1), &manager.GetSkyBox());
    EXPECT_EQ(manager.GetSkyBox().GetKind(), Environment::kSkyBox);
    // Only indices 0 and 1 exist; both out-of-range neighbours give null.
    EXPECT_EQ(manager.GetEnvironment(2), nullptr);
    EXPECT_EQ(manager.GetEnvironment(-1), nullptr);
    const auto& night = static_cast<const NightEnvironment&>(*manager.GetEnvironment(0));
    EXPECT_EQ(night.factors[1], 0.95f);
    EXPECT_EQ(manager.GetSkyBox().enabled, 1);
    EXPECT_EQ(manager.GetGameSettings().cameraHeight, 375.0f);
}

} // namespace
