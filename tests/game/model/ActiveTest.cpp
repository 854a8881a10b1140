/*
 * Tests Active entities: prototype defaults, containment through events and network places,
 * cascading deletion, parameter setters, animation priority and chaining, death handling, and
 * packing frames for rendering. The fixture registers an explosion effect, a critter and a robot
 * built from the same record, and a crate whose entities get local handles. Tests drive entities
 * through HandleEvent, passing pointers as intptr_t, and watch the results through
 * RecordingObserver entries in log, through the captured sounds and through the entities created
 * during a call. Place moves are done by the entities themselves, and the tests check the world
 * index, the content lists and the layer-grid bits that these moves keep in step.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/base/RandomRange.h"
#include "game/model/Active.h"
#include "game/model/HeroPrototype.h"
#include "game/model/ItemPlace.h"
#include "game/model/Person.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"

#include "netkit/BitStream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/WorldIndex.h"

#include <gtest/gtest.h>

using namespace object_model_testing;
using game::testing::RecordingObserver;

namespace {

// Prototype ids; kExplosion is also the death effect named in every critter record.
constexpr int32_t kCritter = 10;
constexpr int32_t kRobot = 11;
constexpr int32_t kLocalCrate = 13;
constexpr int32_t kExplosion = 204;

// Both the critter and the robot prototypes use this record: 250 durability, nation 3, clips given
// by name and frame range (Stay 0–10, Death 60–80, Hit 90–94, and so on), named sounds, and the
// explosion as the death effect.
PrototypeRecord CritterRecord(int32_t id, const char* name)
{
    return PrototypeRecord("Active", static_cast<uint32_t>(id), name)
        .Set("size", "40 40 30")
        .Set("max_durability", "250")
        .Set("start_nation", "3")
        .Set("animation", "\"Stay\" 0 10 1 0")
        .Set("animation", "\"Walk\" 20 30 1 0")
        .Set("animation", "\"Shoot\" 40 44 1 0")
        .Set("animation", "\"Death\" 60 80 1 0")
        .Set("animation", "\"Hit\" 90 94 1 0")
        .Set("animation", "\"set_drill\" 100 102 1 0")
        .Set("animation", "\"drill\" 110 120 1 0")
        .Set("sound", "\"Work\" 6 0")
        .Set("sound", "\"Idle\" 5 0")
        .Set("sound", "\"Death\" 3 0")
        .Set("sound", "\"Move1\" 4 0")
        .Set("sound", "\"Move2\" 2 0")
        .Set("death_effect", std::to_string(kExplosion));
}

class ActiveTest : public ObjectModelTest {
protected:
    ActiveTest()
    {
        AddRecords({PrototypeRecord("Effect", kExplosion, "Explosion").Set("size", "10 10 10")});
        critterPrototype = AddActive(CritterRecord(kCritter, "Critter"));
        robotPrototype = AddRobot(CritterRecord(kRobot, "Walker"));
        // Entities of this prototype get local handles (1, 2, …) rather than global ones
        // (0x80000001, …), as the passive-container test shows.
        localPrototype = AddActive(PrototypeRecord("Active", kLocalCrate, "Crate").Set("flags", "0x40"));
        // The draw pass lives as long as the process and only a drawn frame
        // empties it; these tests prepare renders without drawing.
        DrawPass().ResetCounts();
    }

    Active* NewCritter() { return Create<Active>(critterPrototype); }

    // Slot -1 asks the container for its first free slot; any other value names the slot itself.
    static ItemPlace PlaceIn(const Active* container, int32_t slot)
    {
        ItemPlace place;
        place.slot = slot;
        place.container = container->GetHandle();
        return place;
    }

    // Advances the animation until the frame reaches the value.
    static void TickTo(Active* active, float frame)
    {
        // The loop is capped at 100 ticks, so a clip that never reaches the frame ends the loop
        // instead of hanging the test.
        for (int i = 0; i < 100 && active->GetFrame() < frame; ++i)
            active->HandleEvent(kEntityTick, 0, 0);
    }

    const ActivePrototype* critterPrototype = nullptr;
    const RobotPrototype* robotPrototype = nullptr;
    const ActivePrototype* localPrototype = nullptr;
    // RecordingObserver writes "name:event" entries here, so the order of notifications can be
    // compared.
    std::vector<std::string> log;
};

TEST_F(ActiveTest, ANewActiveStartsFromItsPrototype)
{
    Active* critter = NewCritter();
    EXPECT_EQ(critter->GetParam(Active::kParamDurability), 250.0);
    EXPECT_EQ(critter->GetParam(Active::kParamNation), 3.0);
    EXPECT_EQ(critter->GetAnimation(), Animation::kStay);
    EXPECT_EQ(critter->GetFrame(), 0.0f);
    EXPECT_EQ(critter->GetChangeMask(), 0u);
    // The modifier of 5 is added to the maximum durability of 250, giving 255.
    EXPECT_EQ(critter->ApplyModifiers(Active::kModMaxDurability, 5.0, 1), 255.0);
    EXPECT_FALSE(critter->IsContained());
}

TEST_F(ActiveTest, AnEntityEntersTheContentsAtItsSlotOrTheFirstFreeOne)
{
    const struct {
        std::vector<uint32_t> before;
        int32_t slot;
        int32_t stored;
        size_t size;
    } cases[] = {
        {{0x80000101u, 0, 0x80000103u}, -1, 1, 3},
        {{0x80000101u, 0x80000102u}, -1, 2, 3},
        {{}, -1, 0, 1},
        {{}, 5, 5, 6},
        {{0x80000101u, 0x80000102u}, 0, 0, 2},
        {{}, ItemPlace::kSlotLimit - 1, ItemPlace::kSlotLimit - 1, ItemPlace::kSlotLimit},
    };
    // Traces: {h, 0, h} with -1 takes the free slot 1; a full list of two appends at 2; an empty
    // list with slot 5 grows to six entries; an explicit slot 0 overwrites an occupied entry; the
    // last slot below kSlotLimit is still accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        Active* container = NewCritter();
        Active* item = NewCritter();
        *container->GetContentsAt(ItemPlace::kContents, 0) = c.before;
        RecordingObserver observer(container, "container", log);
        ItemPlace place = PlaceIn(container, c.slot);
        // The handler returns 1 on success and writes the chosen slot back into place, which the
        // next check reads.
        EXPECT_EQ(container->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&place),
                                         reinterpret_cast<intptr_t>(item)),
                  1);
        EXPECT_EQ(place.slot, c.stored);
        const std::vector<uint32_t>& contents = container->GetContentList();
        ASSERT_EQ(contents.size(), c.size);
        EXPECT_EQ(contents[static_cast<size_t>(c.stored)], item->GetHandle());
        EXPECT_EQ(item->GetPlace().slot, c.stored);
        EXPECT_EQ(item->GetPlace().container, container->GetHandle());
        EXPECT_TRUE(item->IsContained());
        // The container's observer gets the entering item as its first argument.
        EXPECT_EQ(observer.lastA, reinterpret_cast<intptr_t>(item));
    }
}

TEST_F(ActiveTest, AFarSlotFromTheNetworkIsRefusedBeforeAnyListGrows)
{
    Active* container = NewCritter();
    container->SetServerId(77);
    Active* item = NewCritter();
    // Placing the item in the world first gives it a place that the refused move must keep.
    item->HandleEvent(kEntityPlaced, 0, 0);
    const ItemPlace before = item->GetPlace();
    RecordingObserver observer(item, "item", log);

    netkit::BitStream stream;
    stream.Write(true);
    stream.WriteCompressed(static_cast<uint32_t>(77));
    const uint8_t kind = 0;
    stream.WriteBits(&kind, 4);
    stream.Write(false);
    // The slot is sent shifted up by one, so this decodes to a slot far beyond kSlotLimit.
    stream.WriteCompressed(static_cast<uint32_t>(4000000000u));
    ItemPlace place;
    ASSERT_TRUE(place.Read(stream));
    // Read stores the sent holder id as the container; the test points it at the container's
    // handle directly.
    place.container = container->GetHandle();
    engine::testing::LogCapture capture;
    // The move is refused with -1 and one log line; the zero capacity shows the list never
    // allocated, and the empty log shows no observer was told.
    EXPECT_EQ(item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&place), 1), -1);
    EXPECT_EQ(container->GetContentList().capacity(), 0u);
    EXPECT_EQ(item->GetPlace().container, before.container);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.lines().size(), 1u);

    // Sent straight to the container, it is refused as well.
    EXPECT_EQ(container->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&place),
                                     reinterpret_cast<intptr_t>(item)),
              -1);
    EXPECT_EQ(container->GetContentList().capacity(), 0u);
}

TEST_F(ActiveTest, LeavingAContainerForTheWorldEntersTheIndexAndTellsTheOldPlace)
{
    Active* container = NewCritter();
    Active* item = NewCritter();
    item->StorePosition({100.0f, 200.0f, 0.0f});
    item->HandleEvent(kEntityPlaced, 0, 0);
    ItemPlace into = PlaceIn(container, 2);
    // Moving into slot 2 of an empty container pads slots 0 and 1 with zeros and takes the item
    // out of the world index.
    ASSERT_EQ(item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&into), 1), 1);
    // Out of the world's index, into the container's third slot.
    EXPECT_FALSE(game::testing::IsIndexed(*world, item));
    EXPECT_EQ(container->GetContentList(), (std::vector<uint32_t>{0, 0, item->GetHandle()}));

    RecordingObserver itemObserver(item, "item", log);
    RecordingObserver containerObserver(container, "container", log);
    ItemPlace told;
    // kActivePlaceChanged passes the item's old place, so capturing it shows where the item came
    // from.
    itemObserver.action = [&](int event) {
        if (event == kActivePlaceChanged)
            told = *reinterpret_cast<const ItemPlace*>(itemObserver.lastA);
    };
    ItemPlace out;
    // Container 0 stands for the world.
    out.container = 0;
    ASSERT_EQ(item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&out), 1), 1);
    EXPECT_EQ(container->GetContentList(), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_TRUE(game::testing::IsIndexed(*world, item));
    EXPECT_EQ(item->GetPlace().container, 0u);
    EXPECT_EQ(item->GetPlace().slot, -1);
    // The container is notified before the item, and the item's place becomes container 0, slot
    // -1.
    EXPECT_EQ(log, (std::vector<std::string>{"container:6", "item:5"}));
    EXPECT_EQ(told.container, container->GetHandle());
    EXPECT_EQ(told.slot, 2);
}

TEST_F(ActiveTest, ASignalMovesTheEntityOfAHandle)
{
    Active* container = NewCritter();
    Active* item = NewCritter();
    ItemPlace place = PlaceIn(container, 3);
    // Slot 3 in an empty container grows its list to four entries.
    SignalEntity(item->GetHandle(), &place);
    EXPECT_EQ(item->GetPlace().container, container->GetHandle());
    EXPECT_EQ(container->GetContentList().size(), 4u);
    // A handle that names nothing changes nothing.
    ItemPlace other = PlaceIn(container, 0);
    // A handle that names no entity, and handle 0, are both ignored.
    SignalEntity(0x80000099u, &other);
    SignalEntity(0, &other);
    EXPECT_EQ(container->GetContentList()[0], 0u);
}

TEST_F(ActiveTest, ARobotLeavingTheWorldFreesItsCellByItsBlockingClass)
{
    Active* robot = Create<Active>(robotPrototype);
    // (-65300 + 65400)/200 = 0.5, so this is cell column 0, row 0 of the world's layer grid.
    robot->StorePosition({-65300.0f, -65300.0f, 0.0f});
    robot->HandleEvent(kEntityPlaced, 0, 0);
    uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(-65300, -65300);
    ASSERT_NE(cell, nullptr);
    // Passing false occupies the cell by clearing kFree; true releases it, as the heavy robot
    // below shows.
    robot->MarkGridCell(robot->GetPosition(), false);
    EXPECT_EQ(*cell & LayerGrid::kFree, 0u);
    Active* container = NewCritter();
    ItemPlace into = PlaceIn(container, -1);
    // Leaving the world for a container releases the cell the robot held.
    robot->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&into), 1);
    EXPECT_NE(*cell & LayerGrid::kFree, 0u);

    // Outside the grid nothing is marked, and nothing breaks.
    robot->MarkGridCell({-65401.0f, 0.0f, 0.0f}, false);
    robot->MarkGridCell({1e30f, 0.0f, 0.0f}, false);

    // Blocking class 1 works on the ground bit instead.
    Active* heavy = Create<Active>(AddRobot(CritterRecord(60, "Heavy").Set("blocking_class", "1")));
    heavy->MarkGridCell({-65300.0f, -65300.0f, 0.0f}, false);
    EXPECT_EQ(*cell & LayerGrid::kGround, 0u);
    EXPECT_NE(*cell & LayerGrid::kFree, 0u);
    heavy->MarkGridCell({-65300.0f, -65300.0f, 0.0f}, true);
    EXPECT_NE(*cell & LayerGrid::kGround, 0u);
}

TEST_F(ActiveTest, DeletingAContainerDeletesWhatItHoldsDepthFirst)
{
    Active* outer = NewCritter();
    Active* middle = NewCritter();
    Active* inner = NewCritter();
    outer->SetName("outer");
    middle->SetName("middle");
    inner->SetName("inner");
    ItemPlace intoOuter = PlaceIn(outer, -1);
    middle->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&intoOuter), 1);
    ItemPlace intoMiddle = PlaceIn(middle, -1);
    inner->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&intoMiddle), 1);

    std::vector<std::string> deleted;
    RecordingObserver observer(world, "world", log);
    // The world sends kWorldEntityDeleted for each entity, so the names record the order of
    // deletion.
    observer.action = [&](int event) {
        if (event == kWorldEntityDeleted)
            deleted.push_back(reinterpret_cast<Entity*>(observer.lastA)->GetName());
    };
    world->DeleteEntity(outer);
    // The innermost entity goes first and the outer container last.
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner", "middle", "outer"}));
    EXPECT_TRUE(inner->IsReleased());
}

TEST_F(ActiveTest, APassiveContainerDeletesOnlyEntitiesOfItsOwnWorld)
{
    Active* global = NewCritter();
    ASSERT_EQ(global->GetHandle(), 0x80000001u);
    Active* local = Create<Active>(localPrototype);
    Active* crate = Create<Active>(localPrototype);
    ASSERT_EQ(local->GetHandle(), 1u);
    // Local handle 1 names the world's own first entity, not the global one.
    *crate->GetContentsAt(ItemPlace::kContents, 0) = {1u};
    world->DeleteEntity(crate);
    EXPECT_TRUE(local->IsReleased());
    EXPECT_FALSE(global->IsReleased());
}

TEST_F(ActiveTest, AContainmentCycleEndsDeletionAndShelter)
{
    Active* a = NewCritter();
    Active* b = NewCritter();
    ItemPlace inB = PlaceIn(b, 0);
    ItemPlace inA = PlaceIn(a, 0);
    // Each entity now holds the other, which is a cycle that neither place tracking nor the
    // content lists prevent.
    a->SetPlace(inB);
    b->SetPlace(inA);
    *a->GetContentsAt(ItemPlace::kContents, 0) = {b->GetHandle()};
    *b->GetContentsAt(ItemPlace::kContents, 0) = {a->GetHandle()};
    engine::testing::LogCapture capture;
    // Following the chain of holders fails and logs a line instead of looping forever.
    EXPECT_FALSE(a->IsSheltered());
    EXPECT_FALSE(capture.lines().empty());

    // Deleting one entity of the cycle still ends, and it releases both.
    world->DeleteEntity(a);
    EXPECT_TRUE(a->IsReleased());
    EXPECT_TRUE(b->IsReleased());
}

TEST_F(ActiveTest, DurabilityAndNationFollowTheSetterRule)
{
    Active* critter = NewCritter();
    // 40.9 is stored as 40, and a notified set marks the durability bit in the change mask.
    critter->SetParam(Active::kParamDurability, 40.9, true);
    EXPECT_EQ(critter->GetDurability(), 40);
    EXPECT_EQ(critter->GetChangeMask(), Active::kParamDurability);
    critter->FlushChanges();
    // After FlushChanges, setting the value it already has leaves the mask clear.
    critter->SetParam(Active::kParamDurability, 40.0, true);
    EXPECT_EQ(critter->GetChangeMask(), 0u);

    // Flag 0x2 holds the durability at its maximum on a notified set...
    critter->SetFlags(Active::kFlagKeepDurability);
    // With the flag set, a notified set puts the durability back at its maximum of 250, and
    // nothing is marked as changed.
    critter->SetParam(Active::kParamDurability, 7.0, true);
    EXPECT_EQ(critter->GetDurability(), 250);
    EXPECT_EQ(critter->GetChangeMask(), 0u);
    // ...but not on a silent one.
    critter->SetParam(Active::kParamDurability, 7.0, false);
    EXPECT_EQ(critter->GetDurability(), 7);

    // 300 reads back as 44, that is 300 − 256.
    critter->SetParam(Active::kParamNation, 300.0, true);
    EXPECT_EQ(critter->GetNation(), 44);
    EXPECT_EQ(critter->GetChangeMask(), Active::kParamNation);
    EXPECT_EQ(critter->GetParam(0x4), 0.0);
}

TEST_F(ActiveTest, TheNetworkPlaceNamesOnlyALiveHolder)
{
    Active* holder = NewCritter();
    holder->SetServerId(77);
    const struct {
        uint32_t holderId;
        uint32_t container;
        bool contained;
    } cases[] = {
        {77, holder->GetHandle(), true},
        {78, ItemPlace::kNoContainer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holderId);
        Active* item = NewCritter();
        netkit::BitStream stream;
        stream.WriteCompressed(static_cast<uint32_t>(0)); // name
        stream.Write(false);                               // no position
        stream.WriteCompressed(static_cast<uint32_t>(2)); // nation
        stream.WriteCompressed(static_cast<uint32_t>(90)); // durability
        stream.Write(true);
        stream.WriteCompressed(c.holderId);
        const uint8_t kind = 0;
        stream.WriteBits(&kind, 4);
        stream.Write(true);
        stream.WriteCompressed(static_cast<uint32_t>(5)); // extra
        // Slot 1 is sent as 2, because WriteItemPlaceIndex adds one.
        WriteItemPlaceIndex(stream, 1);
        stream.Write(false); // no variables
        engine::testing::LogCapture capture;
        ASSERT_TRUE(item->ReadFromStream(stream));
        EXPECT_EQ(item->GetNation(), 2);
        EXPECT_EQ(item->GetDurability(), 90);
        EXPECT_EQ(item->GetNetworkPlace().container, c.container);
        EXPECT_EQ(item->GetNetworkPlace().extra, 5);
        EXPECT_EQ(capture.lines().size(), c.contained ? 0u : 1u);

        // Only on network creation does the item act on its network place: it enters the holder,
        // or stands in the world if there is no holder.
        item->HandleEvent(kEntityNetworkCreated, 0, 0);
        EXPECT_EQ(item->IsContained(), c.contained);
        if (!c.contained) {
            // No holder: it stands in the world.
            EXPECT_EQ(item->GetPlace().container, 0u);
            EXPECT_TRUE(game::testing::IsIndexed(*world, item));
        }
    }
    // Only the first item (handle 0x80000002, after the holder's 0x80000001) entered, at slot 1.
    EXPECT_EQ(holder->GetContentList(), (std::vector<uint32_t>{0, 0x80000002u}));
}

TEST(ItemPlace, ReadsTheWorldOrAHolderWithItsSlotShiftedByOne)
{
    const struct {
        bool held;
        uint32_t id;
        uint8_t kind;
        bool hasExtra;
        uint32_t sentSlot;
        ItemPlace expected;
    } cases[] = {
        {false, 0, 0, false, 0, {0, -1, 9, 0}},
        {true, 12, 3, true, 0, {3, -1, 4, 12}},
        {true, 12, 15, false, 8, {15, 7, 9, 12}},
    };
    for (const auto& c : cases) {
        netkit::BitStream stream;
        stream.Write(c.held);
        if (c.held) {
            stream.WriteCompressed(c.id);
            stream.WriteBits(&c.kind, 4);
            stream.Write(c.hasExtra);
            if (c.hasExtra)
                stream.WriteCompressed(static_cast<uint32_t>(4));
            stream.WriteCompressed(c.sentSlot);
        }
        ItemPlace place{0, 2, 9, 33};
        ASSERT_TRUE(place.Read(stream));
        EXPECT_EQ(place.kind, c.expected.kind);
        EXPECT_EQ(place.slot, c.expected.slot);
        EXPECT_EQ(place.extra, c.expected.extra);
        EXPECT_EQ(place.container, c.expected.container);
    }
    // A stream cut after the held bit makes Read fail.
    netkit::BitStream cut;
    cut.Write(true);
    ItemPlace place;
    EXPECT_FALSE(place.Read(cut));

    netkit::BitStream written;
    // -1 is written as 0 and 6 as 7, the inverse of the shift in Read.
    WriteItemPlaceIndex(written, -1);
    WriteItemPlaceIndex(written, 6);
    uint32_t first = 99;
    uint32_t second = 99;
    ASSERT_TRUE(written.ReadCompressed(first));
    ASSERT_TRUE(written.ReadCompressed(second));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 7u);
}

TEST_F(ActiveTest, AnimationsGiveWayOnlyToEqualOrHigherPriority)
{
    Active* critter = NewCritter();
    ASSERT_TRUE(critter->PlayAnimation(Animation::kHit));
    // Hit outranks both Stay and Death, so both requests are refused and Hit keeps playing.
    EXPECT_FALSE(critter->PlayAnimation(Animation::kStay));
    EXPECT_FALSE(critter->PlayAnimation(Animation::kDeath));
    EXPECT_EQ(critter->GetAnimation(), Animation::kHit);
    // A started clip begins at its first frame (Hit starts at 90) with a blend of 1.
    EXPECT_EQ(critter->GetFrame(), 90.0f);
    EXPECT_EQ(critter->GetBlend(), 1.0f);

    // kNone is accepted even over Hit and clears the slot, so Death can start; Hit may then
    // replace Death, and the old frame of 60 is kept as the previous frame.
    ASSERT_TRUE(critter->PlayAnimation(Animation::kNone));
    ASSERT_TRUE(critter->PlayAnimation(Animation::kDeath));
    EXPECT_TRUE(critter->PlayAnimation(Animation::kHit));
    EXPECT_EQ(critter->GetPreviousFrame(), 60.0f);
    // A kind without a clip fails and changes nothing.
    EXPECT_FALSE(critter->PlayAnimation(Animation::kOpen));
    EXPECT_FALSE(critter->PlayAnimation(77));
    EXPECT_EQ(critter->GetAnimation(), Animation::kHit);
}

TEST_F(ActiveTest, OneShotAnimationsEndInTheirFollowers)
{
    const struct {
        int32_t kind;
        float lastFrame;
        int32_t follower;
    } cases[] = {
        {Animation::kShoot, 44.0f, Animation::kStay},
        {Animation::kHit, 94.0f, Animation::kStay},
        {Animation::kSetDrill, 102.0f, Animation::kDrill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Active* critter = NewCritter();
        critter->PlayAnimation(Animation::kNone);
        ASSERT_TRUE(critter->PlayAnimation(c.kind));
        // The loop runs at most 20 ticks, enough for each clip here, and stops once the clip
        // changes.
        for (int i = 0; i < 20 && critter->GetAnimation() == c.kind; ++i)
            critter->HandleEvent(kEntityTick, 0, 0);
        EXPECT_EQ(critter->GetAnimation(), c.follower);
    }
    // A looping clip starts again from a clip of its kind.
    Active* critter = NewCritter();
    // Stay runs over frames 0–10; 11 ticks wrap it back to frame 0, while the tick counter keeps
    // counting.
    for (int i = 0; i < 11; ++i)
        critter->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(critter->GetAnimation(), Animation::kStay);
    EXPECT_EQ(critter->GetFrame(), 0.0f);
    EXPECT_EQ(critter->GetTickCounter(), 11u);
    // The new start blends from the old frame again.
    EXPECT_FLOAT_EQ(critter->GetBlend(), 0.8f);
}

TEST_F(ActiveTest, DeathPlaysItsSoundSpawnsItsEffectAndEndsTheClientEntity)
{
    Active* critter = NewCritter();
    critter->StorePosition({1000.0f, 2000.0f, 50.0f});
    Active* server = NewCritter();
    server->SetServerId(5);
    // Resetting the random range makes the draws below repeat the ones made during the tick.
    ResetRandomRange();
    critter->HandleEvent(kEntityDeath, 0, 0);
    // Death only sets the state to 2; the sound and the effect come on the next tick.
    EXPECT_EQ(critter->GetDeathState(), 2);
    const std::vector<Entity*> created = CreatedDuring([&] { critter->HandleEvent(kEntityTick, 0, 0); });
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].name, "death");
    ASSERT_EQ(created.size(), 1u);
    Entity* effect = created[0];
    // The sound drew first; then y takes the next draw and x the one after.
    ResetRandomRange();
    RandomDraw();
    const int ry = RandomDraw();
    const int rx = RandomDraw();
    const engine::Vec3& at = static_cast<Object*>(effect)->GetPosition();
    // Each axis is offset by draw·50/32767 from the dead critter, and z is set to 0 rather than
    // taken from the critter's 50.
    EXPECT_FLOAT_EQ(at.x, 1000.0f + static_cast<float>(rx) * 50.0f / 32767.0f);
    EXPECT_FLOAT_EQ(at.y, 2000.0f + static_cast<float>(ry) * 50.0f / 32767.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_TRUE(static_cast<Object*>(effect)->IsRegistered());

    // Halfway through the clip the client's entity is gone, the server's
    // stops animating.
    TickTo(critter, 71.0f);
    EXPECT_TRUE(critter->IsReleased());
    server->HandleEvent(kEntityDeath, 0, 0);
    TickTo(server, 70.0f);
    // An entity with a server id is not released at that point; its animation just stops at kNone.
    EXPECT_FALSE(server->IsReleased());
    EXPECT_EQ(server->GetAnimation(), Animation::kNone);
}

TEST_F(ActiveTest, WithEffectsDisabledOnlyThePlayersRobotSpawnsItsDeathEffect)
{
    ClientScope scope(client);
    scope.client.settings.disableEffect = true;
    Active* playerRobot = MakePlayerRobot(scope, robotPrototype, 900);
    Active* other = Create<Active>(robotPrototype);
    const std::vector<Entity*> effects = CreatedDuring([&] {
        for (Active* robot : {other, playerRobot}) {
            robot->HandleEvent(kEntityDeath, 0, 0);
            robot->HandleEvent(kEntityTick, 0, 0);
        }
    });
    // Of the two robots, only the player's spawns its effect while effects are disabled.
    EXPECT_EQ(effects.size(), 1u);
}

TEST_F(ActiveTest, SoundsFollowTheAnimationPhases)
{
    ClientScope scope(client);
    Active* robot = MakePlayerRobot(scope, robotPrototype, 900);
    Active* critter = NewCritter();
    // The first tick of the critter's Stay clip plays its "work" sound.
    critter->HandleEvent(kEntityTick, 0, 0);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].name, "work");

    // Walking: the first frame and the middle of the clip, for the player's
    // robot only (a robot walks by its person's action).
    Sounds().clear();
    for (Active* walker : {critter, robot}) {
        if (walker->IsA(Kind::kPerson))
            static_cast<Person*>(walker)->SetActionKind(PersonAction::kKeepWalking);
        walker->PlayAnimation(Animation::kNone);
        walker->PlayAnimation(Animation::kWalk);
        for (int i = 0; i < 10; ++i)
            walker->HandleEvent(kEntityTick, 0, 0);
    }
    // The ten walking ticks give one sound for each walker.
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(Sounds()[0].name, "step");
    EXPECT_EQ(Sounds()[1].name, "hit");

    // A paused player plays nothing.
    Sounds().clear();
    // While the player is paused, a tick that would play a sound plays none.
    SoundPlayer::GetInstance()->Pause();
    critter->PlayAnimation(Animation::kNone);
    critter->PlayAnimation(Animation::kStay);
    critter->HandleEvent(kEntityTick, 0, 0);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ActiveTest, AnAnimatedActivePacksItsFramesForTheModel)
{
    Active* critter = NewCritter();
    critter->SetFrame(3.0f);
    critter->PrepareRender(nullptr, false, true);
    const ModelInstance& instance = critter->GetModelInstance();
    // Frame 3 gives the key (3·257 + 1) << 16 = 772 << 16, with frameA at 3, frameB at 4 and a
    // blend of 0.
    EXPECT_EQ(instance.animationKey, (3 * 257 + 1) << 16);
    EXPECT_EQ(instance.frameA, 3);
    EXPECT_EQ(instance.frameB, 4);
    EXPECT_EQ(instance.blend, 0.0f);
    // 7.25 splits into whole frame 7 and blend 0.25.
    critter->SetFrame(7.25f);
    critter->PrepareRender(nullptr, false, true);
    EXPECT_EQ(instance.frameA, 7);
    EXPECT_EQ(instance.blend, 0.25f);
    // Never batched: both went to the draw queue.
    EXPECT_TRUE(world->GetModelBatches().empty());
    EXPECT_EQ(DrawPass().instanceCount, 2);
    DrawPass().ResetCounts();

    // A static active in the world draws as a plain, batched object.
    const ActivePrototype* gate =
        AddActive(PrototypeRecord("Active", 40, "Gate").Set("flags", "0x141").Set("animation", "\"Stay\" 5 9 1 0"));
    Active* still = Create<Active>(gate);
    // The gate's flags make it static; it draws through a batch of world model transforms with
    // animation key 0.
    still->PrepareRender(nullptr, false, true);
    ASSERT_EQ(world->GetModelBatches().size(), 1u);
    EXPECT_EQ(world->GetModelBatches().begin()->second.transforms.size(), 1u);
    EXPECT_EQ(still->GetModelInstance().animationKey, 0);
}

} // namespace
