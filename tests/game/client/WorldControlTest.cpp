/*
 * Tests the world-view controls of Interface: walking by click, routes and their confirmation, the
 * attack approach, weapon choice and firing, markers, auto-aim, keys, the follow camera,
 * projection and hostility. WorldControlTest opens an 81 × 81 patch of grid cells around the
 * middle cell, loads a flat terrain, and places the player's robot (server id 50) holding a hero
 * in the middle cell. LookAt aims the camera so that the pointer, kept at the window's centre,
 * rests on a chosen cell. Tests set the interface's pending-answer flags and the client clock by
 * hand, call Update, OnWorldMouse and OnKey, and read the requests back through Walks and Shots.
 */
#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/base/StringHash.h"
#include "game/model/SubjectEvents.h"
#include "game/client/Interface.h"
#include "game/ui/KeyRepeat.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/ToolkitState.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Vectors have no equality of their own.
::testing::AssertionResult SamePoint(const engine::Vec3& a, const engine::Vec3& b)
{
    // Compares exactly, with no tolerance; a failure prints both points.
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

using game::testing::SentRequests;
using object_model_testing::ClientScope;
using object_model_testing::ObjectModelTest;

constexpr int32_t kControlHeroId = 3300;
constexpr int32_t kControlRobotId = 3301;
constexpr int32_t kControlGunId = 3302;
constexpr int32_t kLongGunId = 3303;
constexpr int32_t kRepairGunId = 3304;
// A cell value that is ground, free and clear of line of sight all at once; the fixture gives it
// to every cell it opens.
constexpr uint32_t kOpen = LayerGrid::kGround | LayerGrid::kFree | LayerGrid::kClearLine;
// The default grid: cells of 200 from -65400; cell 327 holds x from 0 to 200.
constexpr uint16_t kMiddle = 327;
constexpr int32_t kStart = 100000;

// The centre of a cell given relative to the middle one.
engine::Vec3 At(int32_t dx, int32_t dy)
{
    // At(3, 0) is (700, 100, 0), the centre of cell kMiddle + 3 in x and kMiddle in y.
    return {static_cast<float>(100 + 200 * dx), static_cast<float>(100 + 200 * dy), 0.0f};
}

// The player's robot (server id 50) in a world whose grid is open around
// the middle, with a flat terrain that rays meet at height 0, an 800 x 600
// window with the pointer at its centre and a camera looking at the middle
// cell; requests are read back through the senders' tap.
class WorldControlTest : public ObjectModelTest {
protected:
    WorldControlTest()
        : scope(client)
    {
        AddRecords({
            PrototypeRecord("Hero", kControlHeroId, "Pilot").Set("flags", "0x1"),
            PrototypeRecord("Robot", kControlRobotId, "Walker").Set("flags", "0x1").Set("size", "100 60 200"),
            // Weapons reaching 100 to 900 and 200 to 600; a repair tool.
            PrototypeRecord("Item", kControlGunId, "Gun").Set("item_kind", "1").Set("values", "0 0 0 0 0 0 0 100 900"),
            PrototypeRecord("Item", kLongGunId, "Cannon").Set("item_kind", "1").Set("values", "0 0 0 0 0 0 0 200 600"),
            PrototypeRecord("Item", kRepairGunId, "Mender")
                .Set("item_kind", "1")
                .Set("values", "0 0 0 0 0 0 0 0 900 0 0 5"),
        });
        // 40 cells on each side of the middle are opened, so every route and click in these tests
        // stays inside open cells.
        for (uint32_t y = kMiddle - 40; y <= kMiddle + 40; ++y)
            for (uint32_t x = kMiddle - 40; x <= kMiddle + 40; ++x)
                *world->GetLayerGrid().GetCell(x, y) = kOpen;
        tinyxml2::XMLDocument document;
        document.Parse(R"(<Terrain Use="1"><Size X="2" Y="2" DeltaHeight="5000"/></Terrain>)");
        world->GetTerrain().ReadXml(document.FirstChildElement("Terrain"));

        robot = AddRobot(At(0, 0), 50);
        hero = Create<Hero>(GetPrototypeById(kControlHeroId));
        hero->SetServerId(-77);
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        // The hero's place names the robot as its container; SetHeroHandle below gives the
        // interface that hero.
        hero->SetPlace(inRobot);

        ui.Declare("Game", 5000, R"(<Game Id="5000"/>)");
        // EntityOption is the dialog that a long press on a robot opens.
        ui.Declare("EntityOption", 6000, R"(<EntityOption Id="6000"/>)");
        EXPECT_TRUE(ui.Load());
        client.dialogManager.Init();
        EXPECT_TRUE(client.dialogManager.LoadUi());

        interface().Reset();
        interface().SetHeroHandle(hero->GetHandle());
        interface().viewMode = Interface::kViewWorld;
        // Speed mode (1) is the default here; tests set 0 for precise routes, which the interface
        // builds and walks one step at a time.
        interface().speedMoveType = 1;
        client.screenWidth = 800;
        client.screenHeight = 600;
        client.currentTime = kStart;
        client.dialogManager.pointerWindowPosition = engine::Vec2(400.0f, 300.0f);
        // The pointer at (400, 300) then lies over cell kMiddle + 3, which the first click walks
        // to.
        LookAt(At(3, 0));
    }

    // Dialogs are destroyed before scope and the client go, since they were built on the client's
    // dialog manager.
    ~WorldControlTest() override { client.dialogManager.DestroyAll(); }

    Interface& interface() { return client.interface; }

    Robot* AddRobot(const engine::Vec3& point, int32_t serverId)
    {
        auto* unit = Create<Robot>(GetPrototypeById(kControlRobotId));
        unit->SetServerId(serverId);
        // Every robot gets param 2 of 10; the auto-aim test lowers it to 0.5 for the robot it
        // skips as broken.
        unit->SetParam(2, 10.0, false);
        unit->SetWorldPosition(point, true);
        // Sent after the position is set, so the robot is placed at the given point.
        unit->HandleEvent(kEntityPlaced, 0, 0);
        return unit;
    }

    // The route marker, the hostile and the neutral click marker.
    void AddMarkerPrototypes()
    {
        AddRecords({
            PrototypeRecord("Object", 131, "RouteMark").Set("size", "10 10 10"),
            PrototypeRecord("Object", 132, "HostileMark").Set("size", "10 10 10"),
            PrototypeRecord("Object", 1644, "ClickMark").Set("size", "10 10 10"),
        });
    }

    Item* Install(Robot& owner, int32_t prototype, size_t slot)
    {
        auto* item = Create<Item>(GetPrototypeById(prototype));
        // The item's own place is not set here; a test that needs the weapon's slot, such as the
        // reload test, sets it itself.
        item->SetServerId(900 + static_cast<int32_t>(slot));
        (*owner.GetContents(Robot::kPlaceSlots, 0))[slot] = item->GetHandle();
        return item;
    }

    // The camera looks down at the point from behind, so that the window's
    // centre lies on it.
    void LookAt(const engine::Vec3& point)
    {
        ViewCamera& camera = interface().camera;
        // The eye is 800 behind the point in y and 1000 up, which is sqrt(800² + 1000²) ≈ 1280.6
        // from it.
        camera.eye[0] = point.x;
        camera.eye[1] = point.y - 800.0f;
        camera.eye[2] = 1000.0f;
        const float target[3] = {point.x, point.y, point.z};
        camera.LookAt(target);
    }

    // A left press and its release after the given milliseconds.
    void Click(int32_t heldMs)
    {
        PointerEvent pointer;
        EXPECT_TRUE(interface().OnWorldMouse(kEventLeftDown, &pointer));
        // Only the time between press and release decides whether this is a click; the pointer
        // does not move.
        client.currentTime += heldMs;
        EXPECT_TRUE(interface().OnWorldMouse(kEventLeftUp, &pointer));
    }

    std::vector<RobotWalkRequest> Walks() const
    {
        std::vector<RobotWalkRequest> walks;
        for (const auto& message : sent.messages) {
            netkit::BitStream body = SentRequests::Body(message);
            RobotWalkRequest walk;
            // A message counts only if its first byte is the walk id and its body reads as a walk
            // request.
            if (message[0] == RobotWalkRequest::kId && walk.Read(body))
                walks.push_back(walk);
        }
        return walks;
    }

    std::vector<UseWeaponRequest> Shots() const
    {
        std::vector<UseWeaponRequest> shots;
        for (const auto& message : sent.messages) {
            netkit::BitStream body = SentRequests::Body(message);
            UseWeaponRequest shot;
            if (message[0] == UseWeaponRequest::kId && shot.Read(body))
                shots.push_back(shot);
        }
        return shots;
    }

    ClientScope scope;
    game::testing::UiFixture ui;
    SentRequests sent;
    Robot* robot = nullptr;
    Hero* hero = nullptr;
};

TEST_F(WorldControlTest, AReleaseWithin300MsIsAClickThatWalksToTheCellUnderThePointer)
{
    // A release 300 ms after the press is already too late; 299 ms is the longest press that still
    // counts as a click.
    Click(300);
    EXPECT_TRUE(Walks().empty());
    EXPECT_EQ(interface().walkAnswerPending, 0);

    Click(299);
    const auto walks = Walks();
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].direction, RobotWalkRequest::kToCell);
    EXPECT_EQ(walks[0].cellX, kMiddle + 3);
    EXPECT_EQ(walks[0].cellY, kMiddle);
    // walkAnswerPending stays 1 until SetRouteTarget brings the server's answer.
    EXPECT_EQ(interface().walkAnswerPending, 1);

    // While the answer is pending no new order goes out; the server's
    // confirmation takes the cell as the route's target.
    Click(10);
    EXPECT_EQ(Walks().size(), 1u);
    interface().SetRouteTarget(true, kMiddle + 3, kMiddle);
    EXPECT_EQ(interface().walkAnswerPending, 0);
    EXPECT_EQ(interface().routeConfirmed, 1);
    // The confirmed target is the centre of the cell, with z set to -1.
    EXPECT_TRUE(SamePoint(interface().routeTarget, engine::Vec3(At(3, 0).x, At(3, 0).y, -1.0f)));
    EXPECT_EQ(interface().GetRoutePath().size(), 3u);
    // Clicking the route target's cell again sends nothing.
    Click(10);
    EXPECT_EQ(Walks().size(), 1u);
}

TEST_F(WorldControlTest, ClickingTheRobotsOwnCellStops)
{
    // Shifted by (40, 30), the pointer still falls inside the robot's own cell, so the request is
    // a stop with cell 0, 0.
    LookAt(At(0, 0) + engine::Vec3(40.0f, 30.0f, 0.0f));
    Click(10);
    auto walks = Walks();
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].cellX, 0);
    EXPECT_EQ(walks[0].cellY, 0);

    // Precise: the route goes, nothing is sent.
    interface().SetRouteTarget(false, 0, 0);
    interface().speedMoveType = 0;
    LookAt(At(2, 1));
    Click(10);
    EXPECT_EQ(Walks().size(), 1u);
    EXPECT_EQ(interface().routeConfirmed, 1);
    EXPECT_TRUE(interface().HasRoute());
    LookAt(At(0, 0));
    Click(10);
    EXPECT_EQ(Walks().size(), 1u);
    // Once the route is gone, routeTarget is reset to (-1, -1, -1).
    EXPECT_FALSE(interface().HasRoute());
    EXPECT_TRUE(SamePoint(interface().routeTarget, engine::Vec3(-1.0f, -1.0f, -1.0f)));
}

TEST_F(WorldControlTest, GroundClicksNeedNoAttachedContainerAndAPointInsideTheWorld)
{
    // With the container attached, a ground click sends no message at all.
    interface().GetContainer().SetState(Container::kAttached);
    Click(10);
    EXPECT_TRUE(sent.messages.empty());
    interface().GetContainer().SetState(Container::kNone);

    // Points beyond 65136 are never walked to: the robot stops instead.
    for (const engine::Vec3 far : {engine::Vec3(65200.0f, 100.0f, 0.0f), engine::Vec3(100.0f, -65137.0f, 0.0f)}) {
        sent.messages.clear();
        interface().MoveToPoint(far);
        const auto walks = Walks();
        ASSERT_EQ(walks.size(), 1u);
        EXPECT_EQ(walks[0].cellX, 0);
        // Answers the stop so that the next point in the loop is not held back by the pending
        // flag.
        interface().SetRouteTarget(false, 0, 7);
        EXPECT_EQ(interface().walkAnswerPending, 0);
    }
    // Outside the world view nothing moves.
    sent.messages.clear();
    interface().viewMode = Interface::kViewNone;
    interface().MoveToPoint(At(2, 0));
    EXPECT_TRUE(sent.messages.empty());
}

TEST_F(WorldControlTest, ARouteTargetWithACellNumberZeroOnlyClearsTheWalkFlag)
{
    interface().walkAnswerPending = 1;
    // A cell number of 0 clears the pending flag, confirms nothing and leaves no route.
    interface().SetRouteTarget(true, 0, kMiddle);
    EXPECT_EQ(interface().walkAnswerPending, 0);
    EXPECT_EQ(interface().routeConfirmed, 0);
    EXPECT_TRUE(SamePoint(interface().routeTarget, engine::Vec3(-1.0f, -1.0f, -1.0f)));
    EXPECT_FALSE(interface().HasRoute());
}

TEST_F(WorldControlTest, APreciseRouteIsWalkedOneConfirmedStepAtATime)
{
    interface().speedMoveType = 0;
    interface().MoveToPoint(At(2, 0));
    // The precise route to At(2, 0) holds 2 cells, and each Update may send at most one step.
    ASSERT_EQ(interface().GetRoutePath().size(), 2u);
    interface().Update(0.04f);
    auto walks = Walks();
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].direction, 2); // +x
    // No second step before the answer.
    interface().Update(0.04f);
    EXPECT_EQ(Walks().size(), 1u);
}

TEST_F(WorldControlTest, AnArrivalShortOfTheRouteTargetWalksOnAndOneOnItEndsTheRoute)
{
    interface().speedMoveType = 0;
    interface().MoveToPoint(At(2, 0));
    // Set by hand as if the server had answered the first step.
    interface().routeConfirmed = 1;
    // Short of the target: the next leg is built and the robot keeps walking.
    EXPECT_TRUE(OnPlayerRobotArrived());
    EXPECT_FALSE(interface().GetRoutePath().empty());
    EXPECT_EQ(interface().routeConfirmed, 1);

    robot->SetWorldPosition(At(2, 0), true);
    EXPECT_FALSE(OnPlayerRobotArrived());
    EXPECT_EQ(interface().routeConfirmed, 0);

    // Outside the game view an arrival is not the interface's.
    interface().viewMode = Interface::kViewNone;
    EXPECT_FALSE(OnPlayerRobotArrived());
}

TEST_F(WorldControlTest, TheAttackApproachMovesIntoTheWeaponsCommonRange)
{
    interface().speedMoveType = 0;
    // The common range is the larger minimum and the smaller maximum of the two guns: 200 to 600.
    Install(*robot, kControlGunId, 8);
    Install(*robot, kLongGunId, 9);
    const struct {
        engine::Vec3 robot;
        engine::Vec3 unit;
        std::optional<float> targetX;
    } cases[] = {
        // 1000 away: to 300 inside the reach of 600, the cell at 800..1000.
        {At(0, 0), At(5, 0), 900.0f},
        // 150 away: backed off to 500 beyond the minimum of 200.
        {engine::Vec3(150.0f, 100.0f, 0.0f), At(1, 0), -100.0f},
        // 400 away: in range, no move.
        {At(0, 0), At(2, 0), std::nullopt},
    };
    int32_t serverId = 60;
    for (const auto& c : cases) {
        // The attack target and any route left by the previous case are cleared, so each case
        // starts from a stop.
        interface().SetAttackTarget(nullptr);
        interface().StopMove();
        robot->SetWorldPosition(c.robot, true);
        Robot* unit = AddRobot(c.unit, serverId++);
        interface().SetAttackTarget(unit);
        // SetAttackTarget both fires at the unit and marks it hostile.
        EXPECT_EQ(interface().fireTarget, unit->GetHandle());
        EXPECT_EQ(interface().hostileMarker, 1);
        if (c.targetX) {
            EXPECT_EQ(interface().routeTarget.x, *c.targetX) << c.unit.x;
            EXPECT_EQ(interface().routeTarget.y, 100.0f);
        } else {
            EXPECT_EQ(interface().routeTarget.x, -1.0f);
        }
    }
}

TEST_F(WorldControlTest, ACleanUnitOfTheOwnNationIsNotShotUnlessAttacked)
{
    Item* gun = Install(*robot, kControlGunId, 8);
    Robot* unit = AddRobot(At(2, 0), 61);
    interface().SetFireTarget(unit->GetHandle());
    // The hostile marker is set by hand as SetAttackTarget would set it; a unit of the robot's own
    // nation that has not attacked gives 0.
    interface().hostileMarker = interface().IsHostile(*unit) ? 1 : 0;
    interface().attackOrder = interface().hostileMarker;
    EXPECT_EQ(interface().hostileMarker, 0);
    interface().autoFire = 1;
    interface().Update(0.04f);
    EXPECT_TRUE(Shots().empty());

    // A repair tool (type value 5) is used on friends.
    (*robot->GetContents(Robot::kPlaceSlots, 0))[8] = 0;
    Install(*robot, kRepairGunId, 8);
    // Time moves on between shots so that the clock does not hold back the next one.
    client.currentTime += 100;
    interface().Update(0.04f);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].targetId, 61u);
    // Clears the pending answer for the shot just sent, so the next one can go out.
    interface().weaponAnswerPending = 0;

    // "attack_to" makes it hostile: the gun fires.
    (*robot->GetContents(Robot::kPlaceSlots, 0))[8] = gun->GetHandle();
    // SetAttackTarget marks the unit hostile, so the gun now fires at it.
    interface().SetAttackTarget(unit);
    client.currentTime += 100;
    interface().Update(0.04f);
    EXPECT_EQ(Shots().size(), 2u);
}

TEST_F(WorldControlTest, AReloadingWeaponIsNeitherChosenNorFired)
{
    // Both weapons reach the unit 400 away; the sent shot names its weapon
    // by the slot of its place (8 sends the second-weapon bit).
    Item* gun = Install(*robot, kControlGunId, 8);
    Item* cannon = Install(*robot, kLongGunId, 9);
    // The weapons' places name their slots so that the shot can report which slot fired.
    for (auto [weapon, slot] : {std::pair{gun, 8}, std::pair{cannon, 9}}) {
        ItemPlace place;
        place.kind = Robot::kPlaceSlots;
        place.slot = slot;
        place.container = robot->GetHandle();
        weapon->SetPlace(place);
    }
    Robot* unit = AddRobot(At(2, 0), 62);
    interface().SetAttackTarget(unit);
    interface().autoFire = 1;
    const auto shotAfter = [&](int32_t ms) {
        // Returns the second-weapon bit of the newly sent shot, or nullopt when no shot went out
        // in that frame.
        const size_t before = Shots().size();
        interface().weaponAnswerPending = 0;
        client.currentTime += ms;
        interface().Update(0.04f);
        return Shots().size() > before ? std::optional<bool>(Shots().back().secondWeapon) : std::nullopt;
    };
    // The first weapon reloads: auto-fire takes the second.
    gun->SetCooldown(3);
    // The gun is reloading, so the cannon in slot 9 fires and its bit is false.
    EXPECT_EQ(shotAfter(100), std::optional<bool>(false));
    cannon->SetCooldown(3);
    EXPECT_EQ(shotAfter(100), std::nullopt);
    gun->SetCooldown(0);
    // Now only the cannon is reloading, so the gun in slot 8 fires and its bit is true.
    EXPECT_EQ(shotAfter(100), std::optional<bool>(true));

    // Keys choose a reloading weapon, but it is not fired; the choice goes.
    interface().autoFire = 0;
    interface().SetAttackTarget(nullptr);
    gun->SetCooldown(3);
    // Key 77 picks a weapon that is still reloading; no shot goes out and weaponToFire goes back
    // to 0.
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 77));
    EXPECT_EQ(shotAfter(100), std::nullopt);
    EXPECT_EQ(interface().weaponToFire, 0);
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 78));
    cannon->SetCooldown(0);
    EXPECT_EQ(shotAfter(100), std::optional<bool>(false));
}

TEST_F(WorldControlTest, OrdersAndShotsWaitForTheAnswersAndAShotHoldsTheRoute)
{
    Install(*robot, kControlGunId, 8);
    Robot* unit = AddRobot(At(2, 0), 63);
    interface().SetAttackTarget(unit);
    interface().autoFire = 1;
    // While a step is unanswered, no weapon is chosen or fired.
    interface().walkAnswerPending = 1;
    client.currentTime += 100;
    interface().Update(0.04f);
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(interface().weaponToFire, 0);
    interface().walkAnswerPending = 0;
    // A key's choice waits for the weapon's answer and is fired after it.
    interface().weaponAnswerPending = 1;
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 77));
    client.currentTime += 100;
    interface().Update(0.04f);
    EXPECT_TRUE(Shots().empty());
    // The key's choice is kept while the answer is pending, and no shot is sent.
    EXPECT_EQ(interface().weaponToFire, 1);
    interface().weaponAnswerPending = 0;

    // The frame that sends a shot walks no step of the confirmed route.
    interface().speedMoveType = 0;
    interface().MoveToPoint(At(0, 3));
    ASSERT_FALSE(interface().GetRoutePath().empty());
    client.currentTime += 100;
    interface().Update(0.04f);
    // The shot is sent in this frame, and the route's step waits for a later frame.
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_TRUE(Walks().empty());
    interface().weaponAnswerPending = 0;
    interface().autoFire = 0;
    interface().SetAttackTarget(nullptr);
    client.currentTime += 100;
    interface().Update(0.04f);
    // With the attack target cleared and auto-fire off, the next frame sends the route's step.
    EXPECT_EQ(Walks().size(), 1u);
}

TEST_F(WorldControlTest, TheClickMarkerFollowsTheFireTargetAndGoesWithIt)
{
    AddMarkerPrototypes();
    Robot* unit = AddRobot(At(2, 0), 64);
    interface().SetAttackTarget(unit);
    ASSERT_EQ(interface().GetClickMarkers().size(), 1u);
    // The unit moves: the marker stands again over it, raised by half its
    // height.
    ASSERT_TRUE(unit->SetWorldPosition(At(3, 1), false));
    ASSERT_EQ(interface().clickPoints.size(), 1u);
    EXPECT_TRUE(SamePoint(interface().clickPoints[0], At(3, 1) + engine::Vec3(0.0f, 0.0f, 100.0f)));
    EXPECT_EQ(interface().GetClickMarkers().size(), 1u);
    // The unit goes: the fire target with its marker and click points.
    world->DeleteEntity(unit);
    EXPECT_EQ(interface().fireTarget, 0u);
    EXPECT_TRUE(interface().clickPoints.empty());
    EXPECT_TRUE(interface().GetClickMarkers().empty());
}

TEST_F(WorldControlTest, TheRobotsDestructionDropsTheRouteAndTheMarkers)
{
    AddMarkerPrototypes();
    // In speed mode stopping leaves the route to the server's answer; the
    // destruction clears it at once.
    interface().SetRouteTarget(true, kMiddle + 3, kMiddle);
    ASSERT_FALSE(interface().GetRoutePath().empty());
    ASSERT_FALSE(interface().GetRouteMarkers().empty());
    Robot* unit = AddRobot(At(2, 0), 65);
    interface().SetFireTarget(unit->GetHandle());
    interface().PlaceClickMarker(At(2, 0));
    ASSERT_EQ(interface().GetClickMarkers().size(), 1u);

    // The destruction clears the route and every marker at once, without waiting for the server's
    // answer.
    interface().OnRobotDestroyed(0);
    EXPECT_TRUE(interface().GetRoutePath().empty());
    EXPECT_TRUE(interface().GetRouteMarkers().empty());
    EXPECT_TRUE(interface().GetClickMarkers().empty());
    EXPECT_TRUE(interface().clickPoints.empty());
    EXPECT_EQ(interface().fireTarget, 0u);
}

TEST_F(WorldControlTest, AutoAimPassesOverFriendsHiddenAndBrokenRobots)
{
    // Clan 7 is shared with clanMate below, so that robot counts as a friend.
    robot->SetParam(Robot::kParamClan, 7.0, false);
    Robot* party = AddRobot(At(1, 0), 70);
    party->SetParty(true);
    Robot* clanMate = AddRobot(At(0, 1), 71);
    clanMate->SetParam(Robot::kParamClan, 7.0, false);
    Robot* hidden = AddRobot(At(-1, 0), 72);
    hidden->GetVariables().Set(StringHash("use_invisible"), 1);
    Robot* broken = AddRobot(At(0, -1), 73);
    broken->SetParam(2, 0.5, false);
    // The stranger at At(3, 3) is 600·√2 ≈ 849 from the player's robot, within the vision range of
    // 1000.
    client.config.visionRange = 1000;
    // Auto-aim only picks a target within a minute of the last step, which starts from now.
    interface().lastWalkTime = client.currentTime;

    interface().AutoAimSelectTarget();
    EXPECT_EQ(interface().fireTarget, 0u);

    Robot* stranger = AddRobot(At(3, 3), 74);
    interface().AutoAimSelectTarget();
    EXPECT_EQ(interface().fireTarget, stranger->GetHandle());

    // A minute after the last step nothing is chosen.
    interface().SetFireTarget(0);
    // 60001 ms is just over the minute since lastWalkTime.
    client.currentTime += 60001;
    interface().AutoAimSelectTarget();
    EXPECT_EQ(interface().fireTarget, 0u);
}

TEST_F(WorldControlTest, HoldingASelectsOnceThenTogglesAfterASecond)
{
    client.config.visionRange = 1000;
    interface().lastWalkTime = client.currentTime;
    Robot* stranger = AddRobot(At(2, 2), 80);
    // The first press of key 124 picks a target once and leaves autoAim off.
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 124));
    EXPECT_EQ(interface().fireTarget, stranger->GetHandle());
    EXPECT_EQ(interface().autoAim, 0);

    EXPECT_TRUE(interface().OnKey(kEventKeyRepeat, 124));
    client.currentTime += 1000;
    // Exactly 1000 ms of holding does not toggle auto-aim; 1001 ms does.
    interface().OnKey(kEventKeyRepeat, 124);
    EXPECT_EQ(interface().autoAim, 0);
    client.currentTime += 1;
    interface().OnKey(kEventKeyRepeat, 124);
    EXPECT_EQ(interface().autoAim, 1);
    // Held on, the next toggle waits six more seconds.
    client.currentTime += 5000;
    interface().OnKey(kEventKeyRepeat, 124);
    EXPECT_EQ(interface().autoAim, 1);
}

TEST_F(WorldControlTest, KeysAreHandledEvenWhenTheirConditionFails)
{
    const float before = ViewCameraDistance;
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 143));
    // Each key reports itself handled even when its action did nothing; key 130 is the one that
    // returns false.
    EXPECT_EQ(interface().speedMoveType, 1);
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 127));
    EXPECT_FALSE(client.settings.enableDebug);
    EXPECT_TRUE(interface().OnKey(kEventKeyDown, 77));
    EXPECT_EQ(interface().weaponToFire, 0);
    EXPECT_FALSE(interface().OnKey(kEventKeyDown, 130));
    EXPECT_TRUE(interface().OnKey(kEventKeyRepeat, 25));
    // One repeat of key 25 moves the camera 20 further away.
    EXPECT_FLOAT_EQ(ViewCameraDistance, before + 20.0f);
    // Inside a location the world takes no keys or pointer events.
    interface().viewMode = Interface::kViewLocation;
    EXPECT_FALSE(interface().OnKey(kEventKeyDown, 22));
    PointerEvent pointer;
    EXPECT_FALSE(interface().OnWorldMouse(kEventLeftDown, &pointer));
    // ViewCameraDistance is a global value, so it is set back for the other tests.
    ViewCameraDistance = 1500.0f;
}

TEST_F(WorldControlTest, TheCameraFollowsTheRobotAndStays100AboveTheGround)
{
    ViewCameraDistance = 1500.0f;
    ViewCamera& camera = interface().camera;
    // Looking almost level: the eye would sink to 30.
    camera.eye[0] = 0.0f;
    camera.eye[1] = 0.0f;
    camera.eye[2] = 30.0f;
    const float level[3] = {camera.eye[0] + 1000.0f, camera.eye[1], camera.eye[2] - 20.0f};
    // The eye is 30 above the ground and looks almost level, so the follow would place it below
    // 100.
    camera.LookAt(level);
    interface().FollowCamera(0.04f);
    EXPECT_FLOAT_EQ(camera.eye[2], 100.0f);
    // In x the eye follows the robot at x = 100, kept 1500 back along the camera's forward
    // direction.
    EXPECT_NEAR(camera.eye[0], 100.0f - camera.forward[0] * 1500.0f, 0.01f);

    // In a location the camera is not held 100 above the ground.
    interface().viewMode = Interface::kViewLocation;
    camera.eye[2] = 30.0f;
    camera.velocity[2] = 0.0f;
    interface().FollowCamera(0.04f);
    EXPECT_LT(camera.eye[2], 100.0f);
}

TEST_F(WorldControlTest, PointsBehindTheEyeAreNotProjected)
{
    // The near and far planes are set for the projection and set back to 0 at the end.
    Toolkit().nearDistance = 10.0f;
    Toolkit().farDistance = 100000.0f;
    LookAt(At(0, 0));
    // Starting values that show whether ProjectToScreen wrote its outputs.
    float x = -1.0f;
    float y = -2.0f;
    float depth = -3.0f;
    ASSERT_TRUE(interface().ProjectToScreen(At(0, 0), x, y, depth));
    EXPECT_NEAR(x, 400.0f, 0.5f);
    EXPECT_NEAR(y, 300.0f, 0.5f);
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);

    x = -1.0f;
    y = -2.0f;
    depth = -3.0f;
    // The eye is at (100, -700, 1000) looking toward +y, so a point at y = -2000 is behind it and
    // the outputs are left untouched.
    EXPECT_FALSE(interface().ProjectToScreen(engine::Vec3(100.0f, -2000.0f, 1000.0f), x, y, depth));
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(depth, -3.0f);
    Toolkit().nearDistance = 0.0f;
    Toolkit().farDistance = 0.0f;
}

TEST_F(WorldControlTest, ALongPressOnARobotOpensItsMenuUnlessThePointerMoved)
{
    // The camera as the follow keeps it, the unit in front of the player's
    // robot on the ray under the window's centre.
    LookAt(At(0, 0));
    // The same distance LookAt gives, so the follow does not move the camera away from the ray
    // under the pointer.
    ViewCameraDistance = std::sqrt(800.0f * 800.0f + 1000.0f * 1000.0f);
    // The unit stands at y = 60, between the camera and the player's robot, so the ray under the
    // centre meets it first.
    Robot* unit = AddRobot(engine::Vec3(100.0f, 60.0f, 0.0f), 66);
    // A move of 10 pixels still opens the menu, while 11 pixels turns the press into an orbit.
    for (const float moved : {10.0f, 11.0f}) {
        client.dialogManager.DestroyAll();
        client.dialogManager.PurgeDeleted();
        interface().orbit = false;
        client.dialogManager.pointerWindowPosition = engine::Vec2(400.0f, 300.0f);
        PointerEvent pointer;
        interface().OnWorldMouse(kEventLeftDown, &pointer);
        client.dialogManager.pointerWindowPosition = engine::Vec2(400.0f + moved, 300.0f);
        // At 350 ms nothing has happened yet; one more millisecond opens the menu or starts the
        // orbit.
        client.currentTime += 350;
        interface().Update(0.0f);
        EXPECT_FALSE(client.dialogManager.IsOpen("EntityOption"));
        EXPECT_FALSE(interface().orbit);
        client.currentTime += 1;
        interface().Update(0.0f);
        EXPECT_EQ(interface().hoveredEntity, unit->GetHandle()) << moved;
        EXPECT_EQ(client.dialogManager.IsOpen("EntityOption"), moved == 10.0f) << moved;
        EXPECT_EQ(interface().orbit, moved == 11.0f) << moved;
        // Clears the press, so the next loop starts a new one.
        interface().pressTime = 0;
    }
    ViewCameraDistance = 1500.0f;
}

TEST_F(WorldControlTest, TheGraveKeyTurnsTheNationRuleButNotTheArenas)
{
    Robot* neighbour = AddRobot(At(2, 0), 67);
    Robot* foreigner = AddRobot(At(2, 1), 68);
    foreigner->SetParam(Active::kParamNation, 2.0, false);
    EXPECT_FALSE(interface().IsHostile(*neighbour));
    EXPECT_TRUE(interface().IsHostile(*foreigner));

    KeyRepeat& keys = client.dialogManager.GetKeyRepeat();
    // While key 123 is held, the nation rule is turned around: the neighbour becomes hostile and
    // the foreigner does not.
    keys.Track(kEventKeyDown, 123, client.currentTime);
    EXPECT_TRUE(interface().IsHostile(*neighbour));
    EXPECT_FALSE(interface().IsHostile(*foreigner));

    // A cell marked for fights under the player's robot makes everyone
    // hostile, whatever the key.
    *world->GetLayerGrid().GetCell(kMiddle, kMiddle) = kOpen | 0x10;
    EXPECT_TRUE(interface().IsHostile(*foreigner));
    // The key is let go, yet the marked cell under the robot still makes the neighbour hostile.
    keys.Track(kEventKeyUp, 123, client.currentTime);
    EXPECT_TRUE(interface().IsHostile(*neighbour));
}

} // namespace
