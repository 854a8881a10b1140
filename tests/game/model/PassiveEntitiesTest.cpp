/*
 * Checks how a passive-entity file becomes the world's entity table. The fixture registers
 * prototypes of many classes, builds files with the passive writer, loads them through
 * EntityStorage::Load and then World::InitPassiveEntities, and looks at the result by handle.
 * Handles are 1-based and follow file order, while GetAt takes the 0-based slot, so handle 3 sits
 * at GetAt(2). One test swaps in a maker that records events into the shared s_events vector. The
 * last test loads the sample world from the resources folder instead of written bytes.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/AbstractFactory.h"
#include "game/model/Active.h"
#include "game/model/Effect.h"
#include "game/model/Emitter.h"
#include "game/model/EntityStorage.h"
#include "game/model/Flare.h"
#include "game/model/Hero.h"
#include "game/model/HeroPrototype.h"
#include "game/model/Light.h"
#include "game/model/OrderMonster.h"
#include "game/model/OrderStayAnim.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WorldIndex.h"
#include "tools/passive/PassiveWriter.h"

#include <gtest/gtest.h>


using namespace object_model_testing;

namespace {

// Prototype ids that records refer to. A record with prototype 0 is expected to end up with the
// crate prototype, as checked below.
constexpr uint32_t kPassiveEntitiesCrate = 3924;
constexpr uint32_t kPassiveEntitiesGate = 20;
constexpr uint32_t kWalker = 21;
constexpr uint32_t kPilot = 22;
constexpr uint32_t kBystander = 23;
constexpr uint32_t kLamp = 24;
constexpr uint32_t kBonus = 25;

// The entities of the last load, with their events, when a test asks for
// recording entities.
std::vector<EntityEventRecord>* s_events = nullptr;

// Entity maker for Load that wraps Object, Active and Person in RecordingEntity, which appends its
// events to s_events, and passes every other kind code to the default maker. s_events must point
// at a live vector for as long as a load with this maker runs.
std::unique_ptr<Entity> MakeRecordingEntity(uint32_t code)
{
    using game::testing::RecordingEntity;
    switch (code) {
    case Kind::kObject:
        return std::make_unique<RecordingEntity<Object>>(s_events);
    case Kind::kActive:
        return std::make_unique<RecordingEntity<Active>>(s_events);
    case Kind::kPerson:
        return std::make_unique<RecordingEntity<Person>>(s_events);
    default:
        return EntityStorage::MakeEntityOfKind(code);
    }
}

// Fixture whose world already holds prototypes for every class the tests write, so each record's
// prototype id can be resolved.
class PassiveEntities : public ObjectModelTest {
protected:
    PassiveEntities()
    {
        // Crate and Gate get sizes. The others are bare records that are only needed so their ids
        // exist with the right class.
        AddRecords({PrototypeRecord("Object", kPassiveEntitiesCrate, "Crate").Set("size", "80 80 80"),
                    PrototypeRecord("Active", kPassiveEntitiesGate, "Gate").Set("size", "400 60 300"),
                    PrototypeRecord("Flare", 30, "Lamp"), PrototypeRecord("Effect", 31, "Smoke"),
                    PrototypeRecord("Emitter", 32, "Nest"), PrototypeRecord("ObjectComposite", 33, "Fence"),
                    PrototypeRecord("Entity", 34, "Thing"), PrototypeRecord("Deposit", 35, "Vein"),
                    PrototypeRecord("Location", 36, "Town")});
        AddRobot(PrototypeRecord("Robot", kWalker, "Walker"));
        // The hero prototype is registered through the Active body reader, so a Hero record is
        // read with an Active body.
        AddAs<ActiveBodyPrototype<HeroPrototype>>(PrototypeRecord("Hero", kPilot, "Pilot"), "Active");
        AddPerson(PrototypeRecord("Person", kBystander, "Bystander"));
        // Lights and modifiers have no readers of their own yet: bare ones
        // will do.
        for (const auto& [code, id] : {std::pair{0x11400000u, kLamp}, std::pair{0x12000000u, kBonus}}) {
            // Light and modifier prototypes are made directly from their class codes and stored
            // under the ids the records use.
            std::unique_ptr<EntityPrototype> prototype = AbstractFactory::GetInstance().CreatePrototype(code);
            prototype->SetId(static_cast<int32_t>(id));
            manager.GetPrototypes().Store(std::move(prototype));
        }
    }

    // Writes the records as a passive file. When count is 0 or more, it overwrites the first four
    // bytes, which hold the record count, least significant byte first. For example, 0xFFFFFFFF
    // becomes FF FF FF FF. The default of -1 keeps the true count.
    static std::vector<uint8_t> Build(const std::vector<PassiveRecord>& records, int64_t count = -1)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        // A build failure is reported but does not stop the test, so the bytes may then be empty.
        EXPECT_TRUE(BuildPassiveFile(records, bytes, error)) << error;
        if (count >= 0 && bytes.size() >= 4) {
            for (int i = 0; i < 4; ++i)
                bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(count) >> (8 * i));
        }
        return bytes;
    }

    // Loads the bytes into the world's table and initialises them as the
    // world does after reading its file.
    bool Load(const std::vector<uint8_t>& bytes, EntityStorage::EntityMaker maker = EntityStorage::MakeEntityOfKind)
    {
        FileBuffer file;
        // Empty bytes leave the buffer unassigned, which tests the load of an empty file.
        if (!bytes.empty()) {
            EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
        }
        // The result says whether every record was read. InitPassiveEntities runs even after a
        // partial load, so what was read still gets initialised.
        const bool complete = world->GetEntities().Load(file, maker);
        world->InitPassiveEntities();
        return complete;
    }

    Entity* At(uint32_t handle) const { return world->GetEntities().FindLive(handle); }
    // Counts slots, holes included.
    size_t TableSize() const { return world->GetEntities().GetSize(); }

    // Placed last in a file so that finding it intact shows every earlier body was read to its
    // exact end. Flag 0x1000 passes through the flag masking unchanged.
    static PassiveRecord Sentinel()
    {
        return PassiveRecord("Entity", 34, "sentinel").Set("flags", "0x1000");
    }
    void ExpectSentinelAt(uint32_t handle)
    {
        Entity* sentinel = At(handle);
        ASSERT_NE(sentinel, nullptr) << handle;
        EXPECT_EQ(sentinel->GetName(), "sentinel");
        EXPECT_EQ(sentinel->GetFlags(), 0x1000u);
    }
};

TEST_F(PassiveEntities, AnEmptyRecordKeepsItsPositionFree)
{
    // The middle record is empty, so handle 2 stays a hole while the third record still takes
    // handle 3.
    ASSERT_TRUE(Load(Build({PassiveRecord("Object", kPassiveEntitiesCrate, "first"), PassiveRecord("empty", 0, ""),
                            PassiveRecord("Object", kPassiveEntitiesCrate, "third")})));
    ASSERT_EQ(TableSize(), 3u);
    EXPECT_EQ(world->GetEntities().GetAt(1), nullptr);
    ASSERT_NE(At(3), nullptr);
    EXPECT_EQ(At(3)->GetName(), "third");
    EXPECT_EQ(At(3)->GetHandle(), 3u);
    EXPECT_EQ(At(3)->GetWorld(), world);
    // The passive count includes only real entities, so it is 2 and not the table size of 3.
    EXPECT_EQ(world->GetPassiveEntityCount(), 2);
}

TEST_F(PassiveEntities, LoadedEntitiesLieInFileOrderAndDieOneByOne)
{
    // Three entities loaded together, one block per file.
    ASSERT_TRUE(Load(Build({PassiveRecord("Object", kPassiveEntitiesCrate, "a").Set("position", "100 100 0"),
                            PassiveRecord("Active", kPassiveEntitiesGate, "b").Set("position", "900 100 0"),
                            PassiveRecord("Object", kPassiveEntitiesCrate, "c").Set("position", "100 900 0")})));
    ASSERT_NE(At(1), nullptr);
    ASSERT_NE(At(2), nullptr);
    ASSERT_NE(At(3), nullptr);
    // The quadtree sorts by address: file order is that order.
    EXPECT_LT(At(1), At(2));
    EXPECT_LT(At(2), At(3));
    // One dies while the world lives; one made later comes from the heap.
    world->DeleteEntity(At(2));
    world->GetEntities().ReleasePending();
    EXPECT_EQ(At(2), nullptr);
    // An object created after loading and then deleted must not disturb the loaded neighbours.
    Object* later = Create<Object>(GetPrototypeById(kPassiveEntitiesCrate));
    world->DeleteEntity(later);
    world->GetEntities().ReleasePending();
    ASSERT_NE(At(3), nullptr);
    EXPECT_EQ(At(3)->GetName(), "c");
    // The world's end frees the rest with the memory they came from.
}

TEST_F(PassiveEntities, FlagsLoseTheUncopiedBitsAndPrototypeZeroIsTheDefault)
{
    // Prototype 0 selects the default prototype. The flags 0x2274 come back as 0x2004, so bits
    // 0x0270 are not kept.
    ASSERT_TRUE(Load(Build({PassiveRecord("Object", 0, "crate").Set("flags", "0x2274")})));
    ASSERT_NE(At(1), nullptr);
    EXPECT_EQ(At(1)->GetFlags(), 0x2004u);
    EXPECT_EQ(At(1)->GetPrototype(), GetPrototypeById(kPassiveEntitiesCrate));
}

TEST_F(PassiveEntities, PersonsReadTheirOrderAndHeroesDoNot)
{
    // Orders read from Person and Robot records: 9 gives a plain order that keeps state 77, 2
    // gives a stay-and-animate order, and 3 gives a monster order. The Hero record has no order
    // field and keeps a plain one.
    ASSERT_TRUE(Load(Build({
        PassiveRecord("Person", kBystander, "plain").Set("order", "9").Set("state", "77"),
        PassiveRecord("Person", kBystander, "idle").Set("order", "2").Set("pause_min", "40").Set("pause_max", "80"),
        PassiveRecord("Robot", kWalker, "monster").Set("order", "3").Set("counter", "57").Set("stay_to_walk", "0.25"),
        PassiveRecord("Hero", kPilot, "pilot").Set("durability", "33"),
        Sentinel(),
    })));
    ASSERT_EQ(TableSize(), 5u);
    const auto* plain = static_cast<Person*>(At(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetOrder().GetKind(), Order::kPlain);
    EXPECT_EQ(plain->GetOrder().GetState(), 77);
    const auto* idle = static_cast<Person*>(At(2));
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->GetOrder().GetKind(), Order::kStayAnim);
    EXPECT_EQ(static_cast<const OrderStayAnim&>(idle->GetOrder()).GetPauseMax(), 80);
    const auto* monster = static_cast<Robot*>(At(3));
    ASSERT_NE(monster, nullptr);
    ASSERT_EQ(monster->GetOrder().GetKind(), Order::kMonster);
    // The test expects 10 here, not the 57 written in the file.
    EXPECT_EQ(static_cast<const OrderMonster&>(monster->GetOrder()).GetValues().counter, 10);
    EXPECT_EQ(static_cast<const OrderMonster&>(monster->GetOrder()).GetValues().stayToWalk, 0.25f);
    const auto* hero = static_cast<Hero*>(At(4));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetDurability(), 33);
    EXPECT_EQ(hero->GetOrder().GetKind(), Order::kPlain);
    ExpectSentinelAt(5);
}

TEST_F(PassiveEntities, EveryEntityRegistersBeforeAnyReceivesEvent5Once)
{
    std::vector<EntityEventRecord> events;
    // Points the recording maker at this test's vector, and is cleared right after the load so
    // later loads never write into it.
    s_events = &events;
    ASSERT_TRUE(Load(Build({
                         PassiveRecord("Object", kPassiveEntitiesCrate, "a").Set("position", "10 20 0"),
                         PassiveRecord("Active", kPassiveEntitiesGate, "b").Set("position", "-10 0 0"),
                         PassiveRecord("Person", kBystander, "c"),
                         PassiveRecord("Active", kPassiveEntitiesGate, "held").Set("container", "2").Set("slot", "0"),
                     }),
                     MakeRecordingEntity));
    s_events = nullptr;
    // The held entity does not enter the world; the others do, first.
    std::vector<std::pair<std::string, int>> seen;
    for (const EntityEventRecord& event : events)
        seen.emplace_back(event.entity->GetName(), event.type);
    // Every entity that is not held is placed before any entity gets its loaded event. The held
    // one, inside handle 2, gets only the loaded event.
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", kEntityPlaced}, {"b", kEntityPlaced}, {"c", kEntityPlaced},
        {"a", kEntityLoaded}, {"b", kEntityLoaded}, {"c", kEntityLoaded}, {"held", kEntityLoaded},
    };
    EXPECT_EQ(seen, expected);
    // Only the three placed entities enter the world's index. The held one is still in the table
    // at handle 4 and is marked contained.
    EXPECT_EQ(game::testing::IndexedObjects(*world).size(), 3u);
    EXPECT_TRUE(static_cast<Active*>(At(4))->IsContained());
}

TEST_F(PassiveEntities, EveryClassReadsItsWholeBody)
{
    // One record of each class, each with every field its body reads, followed by the sentinel at
    // handle 12. A mis-sized body in any record would shift the reads after it and break the
    // sentinel.
    ASSERT_TRUE(Load(Build({
        PassiveRecord("Entity", 34, "entity"),
        PassiveRecord("Modifier", kBonus, "modifier"),
        PassiveRecord("Object", kPassiveEntitiesCrate, "object").Set("position", "1 2 3").Set("z_axis", "0 0 -1"),
        PassiveRecord("ObjectComposite", 33, "composite"),
        PassiveRecord("Flare", 30, "flare").Set("flare_value", "7"),
        PassiveRecord("Effect", 31, "effect").Set("origin", "4 5 6").Set("life", "12"),
        PassiveRecord("Light", kLamp, "light")
            .Set("type", "2")
            .Set("flag", "9")
            .Set("colour", "0.5 0.25 1")
            .Set("radius", "300")
            .Set("period", "400")
            .Set("numbered", "1"),
        PassiveRecord("Emitter", 32, "emitter").Set("accumulator", "1.5").Set("tick", "8").Set("spawns", "1 2 3"),
        PassiveRecord("Active", kPassiveEntitiesGate, "active")
            .Set("nation", "2")
            .Set("durability", "77")
            .Set("text", "ignored")
            .Set("tick", "5")
            .Set("container", "0")
            .Set("slot", "4")
            .Set("extra", "6")
            .Set("contents", "11 0 12"),
        PassiveRecord("Deposit", 35, "deposit"),
        PassiveRecord("Location", 36, "location"),
        Sentinel(),
    })));
    // All 12 slots are filled, so no record left a hole.
    ASSERT_EQ(TableSize(), 12u);
    for (uint32_t handle = 1; handle <= 12; ++handle)
        EXPECT_NE(world->GetEntities().GetAt(handle - 1), nullptr) << handle;
    const auto* object = static_cast<Object*>(At(3));
    EXPECT_EQ(object->GetPosition().z, 3.0f);
    EXPECT_EQ(object->GetAxes().z.z, -1.0f);
    EXPECT_EQ(static_cast<Flare*>(At(5))->GetFlareValue(), 7);
    EXPECT_EQ(static_cast<Effect*>(At(6))->GetOrigin().y, 5.0f);
    EXPECT_EQ(static_cast<Effect*>(At(6))->GetLife(), 12);
    const auto* light = static_cast<Light*>(At(7));
    EXPECT_EQ(light->GetType(), Light::kPulsing);
    EXPECT_TRUE(light->GetFlag());
    EXPECT_EQ(light->GetColour().y, 0.25f);
    EXPECT_EQ(light->GetRadius(), 300.0f);
    // This value is not written in the record. It comes from the load itself.
    EXPECT_EQ(light->GetSecondVector().y, 0.02f);
    EXPECT_EQ(light->GetPeriod(), 400);
    EXPECT_EQ(light->GetNumbered(), 1);
    const auto* emitter = static_cast<Emitter*>(At(8));
    EXPECT_EQ(emitter->GetAccumulator(), 1.5f);
    EXPECT_EQ(emitter->GetTickCounter(), 8);
    const auto* active = static_cast<Active*>(At(9));
    EXPECT_EQ(active->GetNation(), 2);
    EXPECT_EQ(active->GetDurability(), 77);
    EXPECT_EQ(active->GetTickCounter(), 5u);
    EXPECT_EQ(active->GetPlace().slot, 4);
    EXPECT_EQ(active->GetPlace().extra, 6);
    EXPECT_EQ(active->GetContentList(), (std::vector<uint32_t>{11, 0, 12}));
    ExpectSentinelAt(12);
}

TEST_F(PassiveEntities, APrototypeOfTheWrongClassOrAnEmptySlotLeavesAHole)
{
    engine::testing::LogCapture capture;
    // Mismatched prototypes: an Active record on an Object prototype, an id with no prototype, and
    // a Person record on an Active prototype each leave a hole. An Object record on an Active
    // prototype is accepted because an Active is an Object.
    ASSERT_TRUE(Load(Build({
        PassiveRecord("Active", kPassiveEntitiesCrate, "object prototype"),
        PassiveRecord("Object", 3000, "no prototype"),
        PassiveRecord("Person", kPassiveEntitiesGate, "active prototype").Set("order", "2"),
        PassiveRecord("Object", kPassiveEntitiesGate, "an active is an object"),
        Sentinel(),
    })));
    ASSERT_EQ(TableSize(), 5u);
    EXPECT_EQ(world->GetEntities().GetAt(0), nullptr);
    EXPECT_EQ(world->GetEntities().GetAt(1), nullptr);
    EXPECT_EQ(world->GetEntities().GetAt(2), nullptr);
    EXPECT_NE(At(4), nullptr);
    ExpectSentinelAt(5);
    // One log line for each of the three holes. The load still counts as complete.
    EXPECT_EQ(capture.lines().size(), 3u);
}

TEST_F(PassiveEntities, BrokenFilesEndTheLoadCleanly)
{
    const std::vector<PassiveRecord> records = {
        PassiveRecord("Object", kPassiveEntitiesCrate, "object").Set("position", "1 2 3"),
        PassiveRecord("Active", kPassiveEntitiesGate, "active").Set("contents", "1 2 3 4 5 6"),
        PassiveRecord("Person", kBystander, "person").Set("order", "3"),
        PassiveRecord("Emitter", 32, "emitter").Set("spawns", "7 8 9"),
        Sentinel(),
    };
    const std::vector<uint8_t> whole = Build(records);
    // Cut at ten lengths, from inside the count to one byte short.
    for (const size_t length : {size_t{0}, size_t{3}, size_t{4}, size_t{7}, size_t{20}, whole.size() / 3,
                                whole.size() / 2, whole.size() - 40, whole.size() - 5, whole.size() - 1}) {
        SCOPED_TRACE(length);
        // Clears the table before each load, so each cut is measured on its own.
        world->GetEntities().Clear();
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        Load(cut);
        EXPECT_LE(TableSize(), records.size());
    }

    // A count of 0xFFFFFFFF reserves no more than the bytes can hold.
    world->GetEntities().Clear();
    // With the count replaced by 0xFFFFFFFF, the load runs out of bytes and reports failure, but
    // all five real records are still in the table.
    EXPECT_FALSE(Load(Build(records, 0xFFFFFFFF)));
    EXPECT_EQ(TableSize(), records.size());

    // An unknown kind code ends the load: nothing after it can be found.
    world->GetEntities().Clear();
    std::vector<uint8_t> unknown = Build({PassiveRecord("Object", kPassiveEntitiesCrate, "before")});
    // Claims three records: the object, an entry with a kind code the table does not know, and the
    // sentinel.
    unknown[0] = 3;
    // These four bytes are the second entry's kind code.
    for (const uint8_t byte : {0x00, 0x00, 0x70, 0x21})
        unknown.push_back(byte);
    const std::vector<uint8_t> after = Build({Sentinel()});
    // Skips the sentinel file's own four-byte count so that only its record follows.
    unknown.insert(unknown.end(), after.begin() + 4, after.end());
    engine::testing::LogCapture capture;
    EXPECT_FALSE(Load(unknown));
    // Reading stops at the unknown code, so only the object before it loads, and one line is
    // logged.
    EXPECT_EQ(TableSize(), 1u);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(SamplePassiveEntities, TheSampleWorldLoadsWithItsPrototypes)
{
    engine::FileUtils::getInstance()->setSearchPaths({"resources/"});
    WorldManager manager;
    manager.LoadPrototypes();
    manager.LoadWorld("Sample");
    World* world = manager.GetCurrentWorld();
    // Loading the world read its passive entities.
    EntityStorage& table = world->GetEntities();
    // The sample file has 15 slots and 14 entities. Slot 7, which is handle 8, is the one hole, so
    // the loop skips handle 8.
    ASSERT_EQ(table.GetSize(), 15u);
    EXPECT_EQ(world->GetPassiveEntityCount(), 14);
    for (const uint32_t handle : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        EXPECT_NE(table.FindLive(handle), nullptr) << handle;
    EXPECT_EQ(table.GetAt(7), nullptr);
    const auto* gate = static_cast<Active*>(table.FindLive(7));
    EXPECT_EQ(gate->GetDisplayName(), "Town gate");
    // The gate's first content entry is a handle that resolves to the sleeper, which is held
    // inside the gate.
    const auto* sleeper = static_cast<Active*>(ResolveEntityHandle(gate->GetContentList().at(0), world));
    ASSERT_NE(sleeper, nullptr);
    EXPECT_EQ(sleeper->GetName(), "Sleeper");
    EXPECT_TRUE(sleeper->IsContained());
    // The entity at handle 5 ends up on the manager's default prototype.
    EXPECT_EQ(table.FindLive(5)->GetPrototype()->GetId(), PrototypesManager::kDefaultId);
    // Every entity in the world entered its index; the sleeper did not.
    EXPECT_EQ(game::testing::IndexedObjects(*world).size(), 13u);

    // A missing file adds nothing.
    EXPECT_FALSE(world->LoadPassiveEntities(WorldManager::MakeWorldPath("Sample", "Missing")));
    EXPECT_EQ(table.GetSize(), 15u);
}

} // namespace
