/*
 * Checks how the world view screen places units on the minimap, sorts them into marker kinds,
 * gates pointer input, rebuilds its view matrix and answers screen queries. The fixture builds a
 * world with the player's robot at the origin and the hero inside it. It opens a "Game" dialog
 * whose world view item is driven by Item_WorldView, and it aims the camera with Face. Rebuild
 * asks the shared Minimap for markers centred on the player's robot, and Find picks one marker out
 * by entity handle. The Minimap and the world view pass persist between tests, so the fixture
 * resets them before each test and clears the minimap again afterwards.
 */
#include "game/model/Hero.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/Minimap.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/WorldView.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/client/Interface.h"
#include "game/model/Nation.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using object_model_testing::ClientScope;
using object_model_testing::ObjectModelTest;

// Prototype ids for the records below; each robot a test adds also gets its own server id.
constexpr int32_t kHeroId = 3400;
constexpr int32_t kRobotId = 3401;
constexpr int32_t kPirateId = 3402;
constexpr int32_t kTownId = 3403;

// The player's robot at the origin in a world with a "Game" panel whose
// world view is item 1 and whose minimap is a 100 x 100 item at (100, 100),
// its centre at (150, 150).
class WorldViewTest : public ObjectModelTest {
protected:
    WorldViewTest()
        : scope(client)
    {
        // Walker and Raider differ only in name and flags, and that is all that separates the
        // pirate from the monster in the hostility test.
        AddRecords({
            PrototypeRecord("Hero", kHeroId, "Pilot").Set("flags", "0x1"),
            PrototypeRecord("Robot", kRobotId, "Walker").Set("flags", "0x1").Set("size", "10 10 10"),
            PrototypeRecord("Robot", kPirateId, "Raider").Set("flags", "0x201").Set("size", "10 10 10"),
            PrototypeRecord("Location", kTownId, "Town").Set("flags", "0x101").Set("size", "10 10 10"),
        });
        // The player's robot gets server id 50, and the hero is placed inside it by naming the
        // robot's handle as its container.
        robot = AddRobot(kRobotId, engine::Vec3(), 50);
        hero = Create<Hero>(GetPrototypeById(kHeroId));
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        hero->SetPlace(inRobot);

        // Item 2's rectangle spans 100 to 200 on both axes, so every marker must fall in that
        // range.
        ui.Declare("Game", 5000, R"(<Game Id="5000" Rect="All">
            <Item Name="WorldView" Id="1" Rect="All" Worker="Item_WorldView"/>
            <Item Name="MapView" Id="2" X="100" Y="100" W="100" H="100"/>
        </Game>)");
        ui.Declare("InvContainer", 6000, R"(<InvContainer Id="6000"/>)");
        EXPECT_TRUE(ui.Load());
        // The worker is registered under the name that the WorldView item's Worker attribute
        // gives, before the dialogs are initialised and "Game" is opened.
        client.dialogManager.GetWorkers().Add("Item_WorldView", Item_WorldView);
        client.dialogManager.Init();
        EXPECT_TRUE(client.dialogManager.LoadUi());
        EXPECT_TRUE(client.dialogManager.OpenDialog("Game"));

        interface().Reset();
        interface().SetHeroHandle(hero->GetHandle());
        interface().viewMode = Interface::kViewWorld;
        // A nonzero current time lets a press time copied from it be told apart from the 0 that an
        // ignored press leaves.
        client.currentTime = 100000;
        // The minimap and the world view pass are shared, so each test starts with no markers, and
        // its first PrepareWorldViewCamera call is counted as the only build.
        Minimap::Instance().Reset();
        ResetWorldViewPass();
        // Heading 0 puts the eye at (0, -1000, 1000), so forward on the map is +y.
        Face(0.0f);
    }

    ~WorldViewTest() override
    {
        // Clears the shared minimap's markers so the next test does not see them.
        client.dialogManager.DestroyAll();
        Minimap::Instance().Reset();
    }

    Interface& interface() { return client.interface; }
    // Item ids are the Game dialog's 5000 plus the local id, so Item(2) is the minimap at 5002;
    // returns nullptr if there is no such item.
    DialogItem* Item(int32_t local) { return client.dialogManager.FindItem(5000 + local); }

    Robot* AddRobot(int32_t prototype, const engine::Vec3& point, int32_t serverId)
    {
        auto* unit = Create<Robot>(GetPrototypeById(prototype));
        unit->SetServerId(serverId);
        // Parameter 2 starts nonzero; the hostility test sets it to 0 to break a robot, which
        // drops it from the map.
        unit->SetParam(2, 10.0, false);
        unit->SetWorldPosition(point, true);
        unit->HandleEvent(kEntityPlaced, 0, 0);
        return unit;
    }

    // The camera looks along the heading (degrees from +y towards -x) from
    // the distance, down at 45 degrees.
    void Face(float degrees, float distance = 1000.0f)
    {
        ViewCamera& camera = interface().camera;
        // Example: 90 degrees gives dx = -1 and dy = 0, heading towards -x. Face(-90) gives dx =
        // 1, which puts the eye at (-1000, 0, 1000) looking east.
        const float radians = degrees * 3.1415927f / 180.0f;
        const float dx = -std::sin(radians);
        const float dy = std::cos(radians);
        // The eye stands behind the origin along the heading and is as high as it is far away,
        // which gives the 45-degree downward look.
        camera.eye[0] = -dx * distance;
        camera.eye[1] = -dy * distance;
        camera.eye[2] = distance;
        const float origin[3] = {};
        camera.LookAt(origin);
    }

    std::vector<Minimap::Marker> Rebuild()
    {
        Minimap::Instance().Rebuild(*robot, *world, interface().camera, *Item(2));
        return Minimap::Instance().GetMarkers();
    }

    static const Minimap::Marker* Find(const std::vector<Minimap::Marker>& markers, const Entity* entity)
    {
        for (const Minimap::Marker& marker : markers)
            if (marker.handle == entity->GetHandle())
                return &marker;
        return nullptr;
    }

    ClientScope scope;
    game::testing::UiFixture ui;
    Robot* robot = nullptr;
    Hero* hero = nullptr;
};

TEST_F(WorldViewTest, AnObject3200AwayLands32UnitsFromTheCentre)
{
    // At 100 world units per map unit, 3200 east lands at 150 + 32 = 182. 1000 north lands at 150
    // - 10 = 140, because map y grows downwards.
    Robot* east = AddRobot(kRobotId, engine::Vec3(3200.0f, 0.0f, 0.0f), 60);
    Robot* north = AddRobot(kRobotId, engine::Vec3(0.0f, 1000.0f, 0.0f), 61);
    // Beyond the item's edge (200) even when its cell is a candidate.
    Robot* far = AddRobot(kRobotId, engine::Vec3(5100.0f, 0.0f, 0.0f), 62);
    const auto markers = Rebuild();
    const Minimap::Marker* atEast = Find(markers, east);
    ASSERT_NE(atEast, nullptr);
    EXPECT_NEAR(atEast->x, 182.0f, 1e-3f);
    EXPECT_NEAR(atEast->y, 150.0f, 1e-3f);
    // Forward points up the map.
    const Minimap::Marker* atNorth = Find(markers, north);
    ASSERT_NE(atNorth, nullptr);
    EXPECT_NEAR(atNorth->y, 140.0f, 1e-3f);
    // 5100 east would map to x = 150 + 51 = 201, one past the item's right edge, so no marker is
    // made.
    EXPECT_EQ(Find(markers, far), nullptr);
    // The player's own robot is at the centre.
    const Minimap::Marker* own = Find(markers, robot);
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->x, 150.0f, 1e-3f);
}

TEST_F(WorldViewTest, HostileRobotsShowAsPiratesOrMonstersByTheirShape)
{
    // Raider and beast get the same nation value and differ only by prototype. The friend is left
    // untouched, and SetParty makes the partner a party member.
    Robot* raider = AddRobot(kPirateId, engine::Vec3(100.0f, 0.0f, 0.0f), 70);
    Robot* beast = AddRobot(kRobotId, engine::Vec3(200.0f, 0.0f, 0.0f), 71);
    Robot* friendRobot = AddRobot(kRobotId, engine::Vec3(300.0f, 0.0f, 0.0f), 72);
    Robot* partner = AddRobot(kRobotId, engine::Vec3(400.0f, 0.0f, 0.0f), 73);
    raider->SetParam(Active::kParamNation, 2.0, false);
    beast->SetParam(Active::kParamNation, 2.0, false);
    partner->SetParty(true);
    EXPECT_EQ(Minimap::EntryOf(*raider, *robot), Minimap::kPlayerPirate);
    EXPECT_EQ(Minimap::EntryOf(*beast, *robot), Minimap::kMonster);
    EXPECT_EQ(Minimap::EntryOf(*friendRobot, *robot), Minimap::kPlayerClean);
    EXPECT_EQ(Minimap::EntryOf(*partner, *robot), Minimap::kPlayerParty);
    // A broken robot is left off the map.
    beast->SetParam(2, 0.0, false);
    EXPECT_EQ(Find(Rebuild(), beast), nullptr);
}

TEST_F(WorldViewTest, TheMapTurnsWithTheCameraButNotWithItsDistance)
{
    // With heading 0, a unit 1000 east maps 10 to the right of the centre, at (160, 150).
    Robot* east = AddRobot(kRobotId, engine::Vec3(1000.0f, 0.0f, 0.0f), 80);
    const Minimap::Marker before = *Find(Rebuild(), east);
    EXPECT_NEAR(before.x, 160.0f, 1e-3f);
    EXPECT_NEAR(before.y, 150.0f, 1e-3f);

    // The eye moves to 300 away but keeps its heading, and the marker stays put, so the map scale
    // does not follow the camera distance.
    Face(0.0f, 300.0f);
    const Minimap::Marker zoomed = *Find(Rebuild(), east);
    EXPECT_NEAR(zoomed.x, before.x, 1e-3f);
    EXPECT_NEAR(zoomed.y, before.y, 1e-3f);

    // Facing east, the object lies straight up the map.
    Face(-90.0f);
    // Facing +x, the unit's forward distance of 1000 becomes 10 up from the centre, at (150, 140).
    const Minimap::Marker turned = *Find(Rebuild(), east);
    EXPECT_NEAR(turned.x, 150.0f, 1e-3f);
    EXPECT_NEAR(turned.y, 140.0f, 1e-3f);
}

TEST_F(WorldViewTest, NoMinimapWhileTheRobotIsContained)
{
    // This gives the show something to draw besides the player's own robot.
    AddRobot(kRobotId, engine::Vec3(100.0f, 0.0f, 0.0f), 90);
    Robot* carrier = AddRobot(kRobotId, engine::Vec3(0.0f, 0.0f, 0.0f), 91);
    ItemPlace inCarrier;
    inCarrier.container = carrier->GetHandle();
    // IsContained confirms that the robot is inside the carrier before the map is shown.
    robot->SetPlace(inCarrier);
    ASSERT_TRUE(robot->IsContained());
    Item_MapView_Show(Item(2));
    EXPECT_TRUE(Minimap::Instance().GetMarkers().empty());

    // An empty ItemPlace takes the robot out of the carrier again.
    robot->SetPlace(ItemPlace());
    Item_MapView_Show(Item(2));
    EXPECT_FALSE(Minimap::Instance().GetMarkers().empty());
    // Out of the game nothing is drawn either.
    Minimap::Instance().Reset();
    interface().viewMode = Interface::kViewNone;
    Item_MapView_Show(Item(2));
    EXPECT_TRUE(Minimap::Instance().GetMarkers().empty());
}

TEST_F(WorldViewTest, PointerEventsReachTheInterfaceOnlyInAGameView)
{
    DialogItem* view = Item(1);
    ASSERT_NE(view, nullptr);
    PointerEvent pointer;
    interface().viewMode = Interface::kViewNone;
    // With no game view the press is ignored, and pressTime keeps the 0 left by Interface::Reset.
    Item_WorldView(view, kEventLeftDown, reinterpret_cast<intptr_t>(&pointer), 0);
    EXPECT_EQ(interface().pressTime, 0);

    interface().viewMode = Interface::kViewWorld;
    // In the world view a left press is handled and stamped with the current time, 100000, and a
    // right press starts orbiting.
    EXPECT_EQ(Item_WorldView(view, kEventLeftDown, reinterpret_cast<intptr_t>(&pointer), 0), kHandled);
    EXPECT_EQ(interface().pressTime, client.currentTime);
    EXPECT_EQ(Item_WorldView(view, kEventRightDown, reinterpret_cast<intptr_t>(&pointer), 0), kHandled);
    EXPECT_TRUE(interface().orbit);
}

TEST_F(WorldViewTest, TheViewMatrixIsRebuiltOnlyWhenTheCameraChanged)
{
    // The first call builds the matrix and returns true. With the camera unchanged, the second
    // returns false and builds nothing, so the count stays at 1.
    EXPECT_TRUE(PrepareWorldViewCamera(interface()));
    EXPECT_FALSE(PrepareWorldViewCamera(interface()));
    EXPECT_EQ(GetWorldViewMatrixBuilds(), 1);
    EXPECT_FLOAT_EQ(interface().renderContext.fovVertical, interface().camera.fieldOfView);

    // Any of the 17 values counts, the velocities too.
    interface().camera.velocity[2] = 1.0f;
    // Builds so far: the velocity change makes 2, the new heading makes 3, and the repeated call
    // adds none.
    EXPECT_TRUE(PrepareWorldViewCamera(interface()));
    Face(30.0f);
    EXPECT_TRUE(PrepareWorldViewCamera(interface()));
    EXPECT_FALSE(PrepareWorldViewCamera(interface()));
    EXPECT_EQ(GetWorldViewMatrixBuilds(), 3);
    // The view matrix takes the eye to the origin.
    const float* m = interface().renderContext.view;
    const float* eye = interface().camera.eye;
    // The matrix is column-major with its translation in elements 12 to 14. This multiplies the
    // eye point by it, and each coordinate must come out near 0.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(m[row] * eye[0] + m[4 + row] * eye[1] + m[8 + row] * eye[2] + m[12 + row], 0.0f, 1e-2f);

    // A reset zeroes the context; the view opened again builds the matrix
    // even for the camera the last pass saw.
    const ViewCamera kept = interface().camera;
    interface().Reset();
    interface().camera = kept;
    // Element 15 is 1 in a built matrix, so 0 here shows the zeroed context and the later 1 shows
    // the rebuild.
    EXPECT_EQ(interface().renderContext.view[15], 0.0f);
    ASSERT_TRUE(client.dialogManager.OpenDialog("Game"));
    EXPECT_TRUE(PrepareWorldViewCamera(interface()));
    EXPECT_EQ(interface().renderContext.view[15], 1.0f);
}

TEST_F(WorldViewTest, TheUseQueryAttachesToAnObjectInReachAndOpensItsContainer)
{
    DialogItem* view = Item(1);
    ASSERT_NE(view, nullptr);
    auto* town = Create<Active>(GetPrototypeById(kTownId));
    town->SetServerId(95);
    game::testing::SentRequests sent;
    // Query 19 on the town, server id 95, sends exactly one message whose leading element is 205
    // and marks the interface's container as requested.
    Item_WorldView(view, kEventScreenQuery, 19, reinterpret_cast<intptr_t>(town));
    ASSERT_EQ(sent.messages.size(), 1u);
    EXPECT_EQ(sent.messages[0][0], 205);
    EXPECT_EQ(interface().GetContainer().GetState(), Container::kRequested);
    // While that request runs no second one goes out.
    Item_WorldView(view, kEventScreenQuery, 19, reinterpret_cast<intptr_t>(town));
    EXPECT_EQ(sent.messages.size(), 1u);

    // The container's notice of the attachment opens its inventory.
    EXPECT_EQ(Item_WorldView(view, kEventObservedChange, 42, 0), kHandled);
    EXPECT_TRUE(client.dialogManager.IsOpen("InvContainer"));

    // Drops and drags: nothing dragged that is gone may land here.
    DropQuery gone{0xDEAD, 0, 0};
    // A drop naming a gone handle is refused with 0, and queries 6 and 7 with no argument both
    // answer 2.
    EXPECT_EQ(Item_WorldView(view, kEventScreenQuery, 4, reinterpret_cast<intptr_t>(&gone)), 0);
    EXPECT_EQ(Item_WorldView(view, kEventScreenQuery, 6, 0), 2);
    EXPECT_EQ(Item_WorldView(view, kEventScreenQuery, 7, 0), 2);
}

} // namespace
