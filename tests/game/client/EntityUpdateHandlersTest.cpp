/*
 * Drives the client's handlers for server entity messages through the ServerUpdateTest fixture.
 * Create and CreateRobot build entities from written state; Queue and Dispatch feed messages
 * through client->receiveQueue; Frame advances time. A message that cannot apply yet, such as a
 * deletion behind a running walk or a shot behind an action, stays queued until frames end what it
 * waits for. Messages that name an entity no longer present are dropped. The tests cover creation,
 * entering the game, walks and moves on the grid, shots and ammunition, cooldowns, modifiers,
 * variables, teleports, byte layouts and the lookup of a message's addressed entity id.
 */
#include "game/client/ChatMessages.h"
#include "game/client/EntityMessages.h"
#include "game/client/UpdateHandlerSupport.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/EntityStorage.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/RecordingObserver.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using game::testing::NewPlace;
using game::testing::ServerUpdateTest;
using namespace game::testing;

// Adds a helper that builds a town with a scout held inside it, for tests of contained robots.
class EntityUpdates : public ServerUpdateTest {
protected:
    // A town at cell (4, 4), server id 60, and a scout inside it.
    Entity* CreateScoutInTown(uint32_t robotId, const char* name)
    {
        NewPlace open;
        open.cellX = 4;
        open.cellY = 4;
        // The town is created first so that holderId 60 can name it when the scout's state is
        // read.
        Create(60, kTown, [&](netkit::BitStream& out) { WriteLocationState(out, "Town", open); });
        NewPlace inTown;
        inTown.inWorld = false;
        inTown.holderId = 60;
        return Create(robotId, kScout, [&](netkit::BitStream& out) { WriteRobotState(out, name, inTown); });
    }
};

// A cell that GetCell rejects yields all bits set, so a bit test on it does not dereference null.
uint32_t CellBits(LayerGrid& grid, std::pair<uint16_t, uint16_t> cell)
{
    uint32_t* bits = grid.GetCell(cell.first, cell.second);
    return bits ? *bits : 0xFFFFFFFFu;
}

TEST_F(EntityUpdates, CreatedEntitiesTakeTheirStateAndOnlyKnownPrototypesInAWorldAreMade)
{
    Entity* robot = CreateRobot(7, 12, 8);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->GetName(), "Scout");
    EXPECT_TRUE(robot->IsRobot());
    EXPECT_EQ(CellOf(*robot), (std::pair<uint16_t, uint16_t>{12, 8}));

    // An empty prototype slot, an id past the store, a state cut short.
    for (uint32_t prototype : {1234u, 4000u, 0xFFFFFFFFu})
        EXPECT_EQ(Create(8, prototype, [](netkit::BitStream& out) { WriteRobotState(out, "x", NewPlace()); }), nullptr);
    // A state holding only a name is cut short, and creation fails.
    EXPECT_EQ(Create(9, kScout, [](netkit::BitStream& out) { BitStreamWriteString(out, "cut"); }), nullptr);

    // With no world loaded, even a valid robot state makes no entity.
    client->worldManager.UnloadWorlds();
    EXPECT_EQ(CreateRobot(10, 1, 1), nullptr);
}

TEST_F(EntityUpdates, EnteringTheGameReadsTheSettingsAndARobotInALocationShowsTheLocation)
{
    Entity* robot = CreateScoutInTown(7, "Scout");
    NewPlace inRobot;
    inRobot.inWorld = false;
    inRobot.holderId = 7;
    Create(1007, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, inRobot, 10); });

    // The settings follow the entry message in the same stream. serverValues[1] is what
    // GetReachRadius reports afterwards: 321 here.
    auto enter = [this](uint32_t heroId) {
        EnteredGameMessage entered;
        entered.heroId = heroId;
        netkit::BitStream out;
        entered.Write(out);
        GameSettings settings;
        settings.serverValues[1] = 321;
        settings.WriteToStream(out, 1000, 2000);
        Queue(out);
        Dispatch();
    };
    // Entering moves connectionState from 3 to 4. With the robot held in a location, viewMode
    // changes from 1 to 4.
    client->connectionState = 3;
    client->interface.viewMode = 1;
    enter(1007);
    EXPECT_EQ(client->connectionState, 4);
    EXPECT_EQ(client->interface.heroServerId, 1007);
    EXPECT_EQ(client->interface.enteredGameCalls, 1);
    EXPECT_EQ(client->interface.GetRobot(), robot);
    EXPECT_EQ(client->worldManager.GetGameSettings().GetReachRadius(), 321);
    EXPECT_EQ(client->interface.viewMode, 4);

    // A robot in the open leaves the view as it was.
    ReplaceTo(7, 0);
    client->interface.viewMode = 1;
    enter(1007);
    EXPECT_EQ(client->interface.viewMode, 1);
}

// Every entry that reads whole is applied in turn, so the last of a pass
// decides; one whose hero is not here still enters, with no hero. One whose
// settings are cut short changes nothing at all.
TEST_F(EntityUpdates, EntriesApplyInTurnWithOrWithoutTheirHeroAndOneCutShortChangesNothing)
{
    CreateRobot(7, 12, 8);
    NewPlace inRobot;
    inRobot.inWorld = false;
    inRobot.holderId = 7;
    Entity* hero = Create(1007, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, inRobot, 10); });
    ASSERT_NE(hero, nullptr);
    const auto entry = [](uint32_t heroId, int32_t reach) {
        EnteredGameMessage entered;
        entered.heroId = heroId;
        netkit::BitStream out;
        entered.Write(out);
        GameSettings settings;
        settings.serverValues[1] = reach;
        settings.WriteToStream(out, 1000, 2000);
        return out;
    };
    Interface& view = client->interface;
    client->connectionState = 3;
    // Two entries in one pass. Both are applied, two calls, and the second, whose hero 999999 does
    // not exist, leaves hero id 999999, hero handle 0, the world view and reach 200.
    Queue(entry(1007, 100));
    Queue(entry(999999, 200));
    Dispatch();
    EXPECT_EQ(client->connectionState, 4);
    EXPECT_EQ(view.enteredGameCalls, 2);
    EXPECT_EQ(view.heroServerId, 999999);
    EXPECT_EQ(view.GetHeroHandle(), 0u);
    EXPECT_EQ(view.viewMode, Interface::kViewWorld);
    EXPECT_EQ(client->worldManager.GetGameSettings().GetReachRadius(), 200);

    // In the reverse order the known hero comes last, so it is found and reach becomes 400.
    Queue(entry(999999, 300));
    Queue(entry(1007, 400));
    Dispatch();
    EXPECT_EQ(view.GetHero(), hero);
    EXPECT_EQ(client->worldManager.GetGameSettings().GetReachRadius(), 400);

    client->connectionState = 3;
    const netkit::BitStream whole = entry(999999, 500);
    // Only half the bytes of a whole entry are sent. Reading fails, and state, counters, hero and
    // reach keep their earlier values. The queue still ends empty, so the cut message is not
    // retried.
    Queue(netkit::BitStream(whole.GetData(), whole.GetNumberOfBytesUsed() / 2));
    Dispatch();
    EXPECT_EQ(client->connectionState, 3);
    EXPECT_EQ(view.enteredGameCalls, 4);
    EXPECT_EQ(view.heroServerId, 1007);
    EXPECT_EQ(view.GetHero(), hero);
    EXPECT_EQ(client->worldManager.GetGameSettings().GetReachRadius(), 400);
    EXPECT_TRUE(client->receiveQueue.empty());
}

TEST_F(EntityUpdates, ADeletionWaitsForTheWalkAndWhatFollowsForTheEntityIsDropped)
{
    Entity* robot = CreateRobot(7, 12, 8);
    // The walk makes the robot tracked, which is what the deletion below waits for.
    Dispatch(Walk(7, 2));
    ASSERT_TRUE(client->interface.IsTracked(robot));

    EntityDeletedMessage deleted;
    deleted.entityId = 7;
    Queue(deleted);
    netkit::BitStream renamed;
    EntityChangedMessage changed;
    changed.entityId = 7;
    netkit::BitStream fields;
    BitStreamWriteString(fields, "Renamed");
    // The change uses first mask 0x1 and second mask 0, with fields carrying only the new name.
    changed.Write(renamed, 0x1, 0, &fields);
    Queue(renamed);
    Dispatch();
    // The deletion waits; the change behind it finds no entity of that id.
    EXPECT_EQ(client->receiveQueue.size(), 1u);
    EXPECT_EQ(robot->GetName(), "Scout");
    EXPECT_FALSE(robot->IsReleased());

    // Frames run until the walk ends and the queued deletion applies. The bound of 400 keeps a
    // stuck queue from hanging the test.
    for (int tick = 0; tick < 400 && !client->receiveQueue.empty(); ++tick)
        Frame();
    EXPECT_TRUE(client->receiveQueue.empty());
    EXPECT_EQ(client->worldManager.FindEntityById(7), nullptr);
}

TEST_F(EntityUpdates, WalkStepsApplyOneCellPerArrivalInOrder)
{
    Entity* robot = CreateRobot(7, 12, 8);
    const auto start = CellOf(*robot);
    // Only the first walk applies at once; each later one waits for the previous arrival.
    // Direction 2 adds 1 to x and direction 0 adds 1 to y: (12,8) to (13,8), then (14,8), then
    // (14,9).
    for (uint8_t direction : {2, 2, 0})
        Queue(Walk(7, direction));
    Dispatch();
    EXPECT_EQ(client->receiveQueue.size(), 2u);
    EXPECT_EQ(TargetCell(Grid(), *robot), (std::pair<uint16_t, uint16_t>{13, 8}));
    // The old cell is free, the new one taken.
    EXPECT_NE(CellBits(Grid(), start) & 0x200, 0u);
    EXPECT_EQ(CellBits(Grid(), {13, 8}) & 0x200, 0u);

    std::vector<std::pair<uint16_t, uint16_t>> targets;
    // Records each distinct target cell as frames run, so the order of the steps is checked, not
    // just the end cell.
    for (int tick = 0; tick < 1200 && !client->receiveQueue.empty(); ++tick) {
        Frame();
        if (targets.empty() || targets.back() != TargetCell(Grid(), *robot))
            targets.push_back(TargetCell(Grid(), *robot));
    }
    EXPECT_EQ(targets, (std::vector<std::pair<uint16_t, uint16_t>>{{13, 8}, {14, 8}, {14, 9}}));
}

TEST_F(EntityUpdates, DirectionsFrom8StayInTheCellAndAContainedRobotLeavesTheGridAlone)
{
    Entity* robot = CreateRobot(7, 12, 8);
    // Direction 8 keeps the cell. The action's a and b are that cell's centre from CellToWorld.
    Dispatch(Walk(7, 8));
    EXPECT_EQ(TargetCell(Grid(), *robot), (std::pair<uint16_t, uint16_t>{12, 8}));
    float centreX = 0.0f;
    float centreY = 0.0f;
    Grid().CellToWorld(12, 8, centreX, centreY);
    EXPECT_EQ(static_cast<const Person*>(robot)->GetAction().a, centreX);
    EXPECT_EQ(static_cast<const Person*>(robot)->GetAction().b, centreY);
    EXPECT_EQ(static_cast<const Person*>(robot)->GetAction().e, 100.0f);

    // A robot inside a gate: nothing moves, no cell changes.
    Entity* parked = CreateScoutInTown(61, "Parked");
    ASSERT_NE(parked, nullptr);
    ASSERT_TRUE(parked->IsContained());
    // A snapshot of every cell's bits, so the walk of a contained robot can be shown to change
    // none of them.
    const std::vector<uint32_t> cells = Grid().GetCells();
    Dispatch(Walk(61, 2));
    EXPECT_EQ(Grid().GetCells(), cells);
    EXPECT_FALSE(client->interface.IsTracked(parked));
}

// The walk handler drops a walk for a parked robot (in a container, or of an
// immobile prototype) on what the index of server ids keeps of it: the walk
// is dropped exactly while the robot is parked, waits while it is tracked,
// and goes to the robot the lookup finds, whatever changed in between.
TEST_F(EntityUpdates, AWalkIsDroppedExactlyWhileTheRobotTheLookupFindsIsParked)
{
    Entity* robot = CreateScoutInTown(61, "Parked");
    ASSERT_NE(robot, nullptr);
    // Immobility is a flag of the prototype, read at each walk.
    auto* prototype = const_cast<EntityPrototype*>(robot->GetPrototype());
    // The prototype's original flags, kept so the mobile step can restore them.
    const uint32_t mobile = prototype->GetFlags();
    constexpr uint32_t kImmobile = 0x400;
    // Two robots with one id: the first, parked, is the one found until it
    // is deleted; then the second, in the world.
    NewPlace inside;
    inside.inWorld = false;
    inside.holderId = 60;
    Entity* first = Create(62, kScout, [&](netkit::BitStream& out) { WriteRobotState(out, "First", inside); });
    NewPlace cell;
    cell.cellX = 12;
    cell.cellY = 8;
    // A second entity with server id 62. Its pointer is found by scanning the storage for an
    // entity with that id other than first.
    Create(62, kScout, [&](netkit::BitStream& out) { WriteRobotState(out, "Second", cell); });
    Entity* second = nullptr;
    EntityStorage& table = client->worldManager.GetEntities();
    for (size_t i = 0; i < table.GetSize(); ++i) {
        if (Entity* entity = table.GetAt(i); entity && entity != first && entity->GetServerId() == 62)
            second = entity;
    }
    ASSERT_NE(second, nullptr);

    enum Outcome { kDropped, kWalks, kWaits };
    const struct {
        const char* what;
        std::function<void()> change;
        uint32_t id;
        Entity* walker;
        Outcome outcome;
    } steps[] = {
        {"in the town", [] {}, 61, robot, kDropped},
        {"in the world, immobile",
         [&] {
             ReplaceTo(61, 0);
             prototype->SetFlags(mobile | kImmobile);
         },
         61, robot, kDropped},
        {"mobile again", [&] { prototype->SetFlags(mobile); }, 61, robot, kWalks},
        {"back in the town while tracked", [&] { ReplaceTo(61, 60); }, 61, robot, kWaits},
        {"the first of an id parked", [] {}, 62, second, kDropped},
        {"the first of an id deleted", [&] { world->DeleteEntity(first); }, 62, second, kWalks},
    };
    // The queue is cleared after each step so a waiting walk cannot carry into the next step.
    for (const auto& step : steps) {
        step.change();
        const std::vector<uint32_t> cells = Grid().GetCells();
        Dispatch(Walk(step.id, 2));
        switch (step.outcome) {
        case kDropped:
            EXPECT_TRUE(client->receiveQueue.empty()) << step.what;
            EXPECT_FALSE(client->interface.IsTracked(step.walker)) << step.what;
            EXPECT_EQ(Grid().GetCells(), cells) << step.what;
            break;
        case kWalks:
            EXPECT_TRUE(client->receiveQueue.empty()) << step.what;
            EXPECT_TRUE(client->interface.IsTracked(step.walker)) << step.what;
            break;
        case kWaits:
            EXPECT_EQ(client->receiveQueue.size(), 1u) << step.what;
            break;
        }
        client->receiveQueue.clear();
    }
}

// Positions from the server stay inside the world: a move to a cell past the
// grid is dropped, and a step over the grid's edge keeps the robot's cell.
TEST_F(EntityUpdates, MovesThatWouldLeaveTheGridAreRefused)
{
    // The last valid column. CreateRobot places the robot there at row 3.
    const uint16_t lastX = static_cast<uint16_t>(Grid().GetCellsX() - 1);
    Entity* robot = CreateRobot(7, lastX, 3);
    ASSERT_NE(robot, nullptr);
    const engine::Vec3 before = static_cast<Object*>(robot)->GetPosition();
    const std::vector<uint32_t> cells = Grid().GetCells();
    // One column past the grid, one row past the grid, and 0xFFFF in both coordinates. None may
    // move the robot or change a cell.
    for (const auto& [x, y] : {std::pair<uint16_t, uint16_t>{static_cast<uint16_t>(lastX + 1), 3},
                               {lastX, static_cast<uint16_t>(Grid().GetCellsY())}, {0xFFFF, 0xFFFF}}) {
        ObjectMovedMessage moved;
        moved.entityId = 7;
        moved.cellX = x;
        moved.cellY = y;
        Dispatch(moved);
        const engine::Vec3 after = static_cast<Object*>(robot)->GetPosition();
        EXPECT_EQ(after.x, before.x) << x << " " << y;
        EXPECT_EQ(after.y, before.y) << x << " " << y;
    }
    EXPECT_EQ(Grid().GetCells(), cells);

    // Direction 2 steps towards +x, off the last column.
    Dispatch(Walk(7, 2));
    EXPECT_EQ(TargetCell(Grid(), *robot), (std::pair<uint16_t, uint16_t>{lastX, 3}));
}

TEST_F(EntityUpdates, AShotOfThePlayerConsumesAmmunitionOfItsKindElseTheWeapon)
{
    Entity* robot = CreatePlayerRobot(7, 12, 8);
    // An item of the robot's slot with a loaded magazine.
    auto inSlot = [&](uint32_t serverId, uint32_t prototypeId, int32_t slot, uint16_t magazine) {
        NewPlace place;
        place.inWorld = false;
        place.holderId = 7;
        place.kind = 2;
        place.slot = slot;
        auto* item = static_cast<Item*>(
            Create(serverId, prototypeId, [&](netkit::BitStream& out) { WriteItemState(out, place, true, magazine); }));
        EXPECT_NE(item, nullptr) << serverId;
        return item;
    };
    Item* blaster = inSlot(20, kBlaster, 8, 5);
    Item* rockets = inSlot(21, kRockets, 14, 7);
    ASSERT_TRUE(blaster && rockets);
    ASSERT_EQ(static_cast<Robot*>(robot)->GetSlotItem(8), blaster);

    WeaponUsedMessage shot;
    shot.shooterId = 7;
    shot.side = true;
    shot.targetX = 1000;
    shot.targetY = 2000;
    shot.targetZ = -5;
    // No item carries the blaster's ammunition kind, so the blaster's own magazine goes from 5 to
    // 4 and the rockets keep 7.
    shot.weaponPrototypeId = kBlaster;
    Dispatch(shot);
    EXPECT_EQ(blaster->GetMagazineCount(), 4u);
    EXPECT_EQ(rockets->GetMagazineCount(), 7u);
    const PersonAction& action = static_cast<const Person*>(robot)->GetAction();
    EXPECT_EQ(action.kind, PersonAction::kShoot);
    EXPECT_EQ(action.a, static_cast<float>(kBlaster));
    // The action's a holds the weapon prototype id and d holds targetZ, -5, as floats.
    EXPECT_EQ(action.d, -5.0f);
    EXPECT_TRUE(client->interface.IsTracked(robot));

    // A weapon that takes the rockets' kind spends them and keeps its own.
    constexpr uint32_t kRocketGun = 3950;
    // Id 3950 must be free before the new prototype is stored under it.
    ASSERT_EQ(GetPrototypeById(kRocketGun), nullptr);
    auto gun = std::make_unique<ItemPrototype>();
    gun->SetId(kRocketGun);
    gun->SetFlags(GetPrototypeById(kBlaster)->GetFlags());
    gun->SetItemKind(ItemPrototype::kWeapon);
    gun->SetSlotCategory(1);
    // Word 8 is set to the rockets' weapon type, so the new gun takes ammunition of the rockets'
    // kind.
    gun->SetWord(8, rockets->GetItemPrototype()->GetWeaponType());
    client->worldManager.GetPrototypes().Store(std::move(gun));
    Item* rocketGun = inSlot(22, kRocketGun, 9, 5);
    Item* moreRockets = inSlot(23, kRockets, 15, 7);
    ASSERT_TRUE(rocketGun && moreRockets);
    shot.side = false;
    shot.weaponPrototypeId = kRocketGun;
    // Queued behind the first shot's action, this shot applies only after frames end that action,
    // within 400 ticks.
    Queue(shot);
    Dispatch();
    // The shot waits for the first one's action to end.
    for (int tick = 0; tick < 400 && !client->receiveQueue.empty(); ++tick)
        Frame();
    ASSERT_TRUE(client->receiveQueue.empty());
    // The gun keeps its 5, one rocket item drops from 7 to 6, and the blaster stays at 4.
    EXPECT_EQ(rocketGun->GetMagazineCount(), 5u);
    EXPECT_EQ(moreRockets->GetMagazineCount(), 6u);
    EXPECT_EQ(blaster->GetMagazineCount(), 4u);
}

TEST_F(EntityUpdates, AShotWithoutShooterAndEffectsOffChangesNothing)
{
    // With effects off and no shooter set, the shot must add no entity, track nothing and leave
    // nothing queued.
    client->settings.disableEffect = true;
    const size_t entities = client->worldManager.GetEntities().GetSize();
    WeaponUsedMessage shot;
    shot.targetX = 1000;
    shot.targetY = 2000;
    shot.weaponPrototypeId = kLauncher;
    Dispatch(shot);
    EXPECT_EQ(client->worldManager.GetEntities().GetSize(), entities);
    EXPECT_TRUE(client->interface.GetTrackedObjects().empty());
    EXPECT_TRUE(client->receiveQueue.empty());
}

TEST(ReloadCooldown, ThePingHasPassedOfTheReload)
{
    struct Case {
        int32_t reload;
        int32_t ping;
        uint16_t ticks;
    };
    // Pairs of reload and ping, including zero and negative reloads, ping -1 and a ping above the
    // reload. At ping 0, 79 gives 1 tick and 80 gives 2.
    for (const Case& c : {Case{500, 120, 9}, Case{500, 600, 0}, Case{30, 0, 1}, Case{30, -1, 1}, Case{500, 1000, 12},
                          Case{0, 0, 0}, Case{-20, 0, 0}, Case{40, 0, 1}, Case{79, 0, 1}, Case{80, 0, 2}})
        EXPECT_EQ(ReloadCooldownTicks(c.reload, c.ping), c.ticks) << c.reload << " " << c.ping;
}

TEST_F(EntityUpdates, AConfirmedAttackSetsTheCooldownAndAReloadMakesTheWeaponReady)
{
    CreatePlayerRobot(7, 12, 8);
    NewPlace inSlot;
    inSlot.inWorld = false;
    inSlot.holderId = 7;
    inSlot.kind = 2;
    inSlot.slot = 9;
    auto* blaster = static_cast<Item*>(
        Create(20, kBlaster, [&](netkit::BitStream& out) { WriteItemState(out, inSlot, true, 5); }));
    ASSERT_NE(blaster, nullptr);
    // An answer is pending. The confirmation clears it and sets the cooldown from the weapon's
    // modified value 44 with ping -1.
    client->interface.weaponAnswerPending = 1;
    AttackConfirmMessage confirm;
    confirm.itemId = 0;
    confirm.side = false;
    Dispatch(confirm);
    EXPECT_EQ(client->interface.weaponAnswerPending, 0);
    const int32_t reload = Entity::ParamToInt(blaster->ApplyModifiers(44, 0.0, 1));
    EXPECT_EQ(blaster->GetCooldown(), ReloadCooldownTicks(reload, -1));

    // A reload message for item 20 clears any remaining cooldown to 0.
    blaster->SetCooldown(30);
    WeaponReloadedMessage reloaded;
    reloaded.itemId = 20;
    Dispatch(reloaded);
    EXPECT_EQ(blaster->GetCooldown(), 0);
}

TEST_F(EntityUpdates, AnErasedModifierWaitsForItsItemAndAnInsertedOneIsLost)
{
    ModifierInsertedMessage inserted;
    inserted.modifierId = 710;
    inserted.levels = 1;
    inserted.itemId = 20;
    ModifierErasedMessage erased;
    erased.modifierId = 711;
    erased.levels = 1;
    erased.itemId = 20;
    // Both messages name item 20 before it exists. After a dispatch and a frame only one is still
    // queued; once the item is created, the erase applies and a single notice with modifier 711
    // remains.
    Queue(inserted);
    Queue(erased);
    Dispatch();
    Frame();
    EXPECT_EQ(client->receiveQueue.size(), 1u);
    NewPlace open;
    open.cellX = 5;
    open.cellY = 5;
    Create(20, kBlaster, [&](netkit::BitStream& out) { WriteItemState(out, open, true, 5); });
    Dispatch();
    EXPECT_TRUE(client->receiveQueue.empty());
    EXPECT_EQ(client->interface.modifierNotices, (std::vector<std::pair<intptr_t, intptr_t>>{{9, 711}}));
}

TEST_F(EntityUpdates, AVariableOfValue0IsRemovedAndStillNotified)
{
    auto* robot = static_cast<Active*>(CreateRobot(7, 12, 8));
    std::vector<std::string> log;
    game::testing::RecordingObserver observer(robot, "robot", log);
    // Setting 5 stores the value. Setting 0 removes the key, yet both dispatches notify event 36,
    // with the hash and the new value as arguments.
    VariableChangedMessage set;
    set.entityId = 7;
    set.nameHash = 0xABCD;
    set.value = 5;
    Dispatch(set);
    EXPECT_EQ(robot->GetVariables().GetValue(0xABCD), 5);
    set.value = 0;
    Dispatch(set);
    EXPECT_EQ(robot->GetVariables().GetValues().count(0xABCD), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"robot:36", "robot:36"}));
    EXPECT_EQ(observer.lastA, 0xABCD);
    EXPECT_EQ(observer.lastB, 0);
}

TEST_F(EntityUpdates, ATeleportEndsThePassAndDropsWhatIsQueuedBehindIt)
{
    const uint32_t robotHandle = CreateRobot(7, 12, 8)->GetHandle();
    client->connectionState = 4;
    RobotTeleportMessage teleport;
    teleport.entityId = 7;
    teleport.worldName = "Valley";
    teleport.startX = 100.0f;
    teleport.startY = 200.0f;
    // The walk behind the teleport is dropped: the pass ends, the queue empties and
    // connectionState falls from 4 to 3.
    Queue(teleport);
    Queue(Walk(7, 2));
    Dispatch();
    EXPECT_EQ(client->interface.worldName, "Valley");
    float startY = 0.0f;
    // The start point keeps a float's bits in an integer slot. memcpy reads them back without
    // breaking aliasing rules.
    std::memcpy(&startY, &client->interface.startPoint[1], sizeof startY);
    EXPECT_EQ(startY, 200.0f);
    EXPECT_EQ(client->interface.startPoint[2], 0);
    EXPECT_EQ(client->connectionState, 3);
    EXPECT_TRUE(client->receiveQueue.empty());
    // The teleport released every entity, the robot with them.
    EXPECT_TRUE(client->interface.GetTrackedObjects().empty());
    EXPECT_EQ(GetEntityByHandle(robotHandle), nullptr);

    // A world name that could leave the worlds folder is not followed.
    client->stopFlag = false;
    // After clearing stopFlag, a name containing "../" is refused, so worldName keeps "Valley".
    teleport.worldName = "../Valley";
    Dispatch(teleport);
    EXPECT_EQ(client->interface.worldName, "Valley");
}

TEST_F(EntityUpdates, WireVectors)
{
    // The hero gets server id 7 and the robot 70, so a walk to id 7 reaches the hero, which is no
    // robot.
    Entity* robot = CreatePlayerRobot(7, 12, 8, 1000);
    Entity* hero = client->interface.GetHero();
    ASSERT_NE(hero, nullptr);
    hero->SetServerId(7);
    robot->SetServerId(70);

    // 104: id 7, direction 2, speed 100 — the hero is no robot, so nothing
    // moves; the robot of id 70 takes the same step.
    RobotWalkMessage walk = Walk(7, 2, 100);
    netkit::BitStream written;
    walk.Write(written);
    const std::vector<uint8_t> walkBytes = {0x68, 0x00, 0x00, 0x00, 0x03, 0x90, 0x00, 0x00, 0x01, 0x90};
    ASSERT_EQ(written.GetNumberOfBytesUsed(), walkBytes.size());
    // The written walk must equal walkBytes byte for byte. The read-back below starts after the
    // first byte, the message id.
    EXPECT_TRUE(std::equal(walkBytes.begin(), walkBytes.end(), written.GetData()));
    RobotWalkMessage read;
    netkit::BitStream body(walkBytes.data() + 1, static_cast<uint32_t>(walkBytes.size() - 1));
    ASSERT_TRUE(read.Read(body));
    EXPECT_EQ(read.entityId, 7u);
    EXPECT_EQ(read.direction, 2);
    EXPECT_EQ(read.speed, 100);

    // 103: id 7, money 750 on money 1000.
    Localise({{"chat_entity_changes_hero_money", "Money %d"}});
    const std::vector<uint8_t> money = {0x67, 0x00, 0x00, 0x00, 0x03, 0xC0, 0x00, 0x00, 0x9E,
                                        0x00, 0x00, 0x00, 0x2E, 0xE0};
    // Raw bytes are queued as one message. The hero's money becomes 750, and the notice reports
    // the change from the old value.
    Queue(netkit::BitStream(money.data(), static_cast<uint32_t>(money.size())));
    Dispatch();
    EXPECT_EQ(hero->GetParam(0x400), 750.0);
    ASSERT_EQ(Chat().size(), 1u);
    EXPECT_EQ(Chat()[0].channel, 7);
    EXPECT_EQ(Chat()[0].senderHandle, 0u);
    EXPECT_EQ(Chat()[0].text, "Money -250");

    // 124 with no entries empties the markers.
    client->interface.partyMarkers.resize(3);
    const std::vector<uint8_t> party = {0x7C, 0xF0, 0x00};
    Queue(netkit::BitStream(party.data(), static_cast<uint32_t>(party.size())));
    Dispatch();
    EXPECT_TRUE(client->interface.partyMarkers.empty());
}

TEST_F(EntityUpdates, APassLongerThanTheLookAheadResolvesEachMessageAsItComes)
{
    // Forty robots, a walk each, and in the middle the deletion of the last
    // one, whose walk behind it then finds nothing: the entities fetched
    // ahead of their messages are the ones the messages resolve.
    constexpr uint32_t kRobots = 40;
    constexpr uint32_t kFirstId = 100;
    // Robots sit in rows of 20 starting at x 5, two rows apart in y. step shifts x by one: robot
    // 25 starts at (10,10) and walks to (11,10).
    const auto cell = [](uint32_t i, uint32_t step) {
        return std::pair<uint16_t, uint16_t>{static_cast<uint16_t>(5 + step + i % 20),
                                             static_cast<uint16_t>(8 + 2 * (i / 20))};
    };
    std::vector<Entity*> robots;
    for (uint32_t i = 0; i < kRobots; ++i) {
        robots.push_back(CreateRobot(kFirstId + i, cell(i, 0).first, cell(i, 0).second));
        ASSERT_NE(robots.back(), nullptr);
    }
    for (uint32_t i = 0; i < kRobots; ++i) {
        // The deletion of id 139 is queued before the 21st walk, so it lands in the middle of the
        // pass and ahead of robot 139's own walk.
        if (i == kRobots / 2)
            Queue(EntityDeletedMessage{kFirstId + kRobots - 1});
        Queue(Walk(kFirstId + i, 2));
    }
    Dispatch();
    EXPECT_TRUE(client->receiveQueue.empty());
    EXPECT_EQ(client->worldManager.FindEntityById(static_cast<int32_t>(kFirstId + kRobots - 1)), nullptr);
    // Every robot but the deleted last one must have moved one cell in +x.
    for (uint32_t i = 0; i + 1 < kRobots; ++i)
        EXPECT_EQ(TargetCell(Grid(), *robots[i]), cell(i, 1)) << "robot " << i;
}

TEST(AddressedEntity, TheMessagesThatComeByTheThousandNameTheirEntityAsTheirReadersRead)
{
    const uint32_t id = 0x12345;
    netkit::BitStream deleted, changed, walk, moved, state, variable, created, cut;
    EntityDeletedMessage{id}.Write(deleted);
    EntityChangedMessage{id}.Write(changed, 1, 0, nullptr);
    Walk(id, 3, 250).Write(walk);
    ObjectMovedMessage{id, 4, 5}.Write(moved);
    RobotStateChangedMessage{id, 2, 1000}.Write(state);
    VariableChangedMessage{id, 0xBEEF, -4}.Write(variable);
    EntityCreatedMessage{id, 990}.Write(created);
    // Only the message id, with no body behind it.
    cut.Write(RobotWalkMessage::kId);
    const struct {
        const netkit::BitStream* message;
        uint32_t expected;
    } cases[] = {{&deleted, id}, {&changed, id}, {&walk, id},    {&moved, id},
                 {&state, id},   {&variable, id}, {&created, 0}, {&cut, 0}};
    for (const auto& c : cases) {
        netkit::BitStream stream(c.message->GetData(), c.message->GetNumberOfBytesUsed());
        uint8_t messageId = 0;
        // The leading 8-bit message id is read first, so AddressedEntityId gets the stream
        // positioned at the body.
        ASSERT_TRUE(stream.ReadBits(&messageId, 8));
        EXPECT_EQ(AddressedEntityId(messageId, stream), c.expected) << "message " << int(messageId);
    }
}

} // namespace
