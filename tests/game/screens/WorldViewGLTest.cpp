#include "tests/game/world/ModelGLFixture.h"
#include "tests/game/screens/SampleRobotPaint.h"
#include "tests/support/ServerMessageScript.h"

#include "game/client/Client.h"
#include "game/model/Object.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/WorldView.h"
#include "game/ui/Interface.h"
#include "game/world/LayerGrid.h"
#include "game/world/ResourceRegistry.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace toolkit_testing;

namespace {

// The sample world drawn by the world view's pass into the 64 x 64 window,
// the camera looking down at a cell of the open ground.
class WorldViewGL : public SampleResourcesGLTest {
protected:
    void SetUp() override
    {
        SampleResourcesGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(registry.Load());
        SetResourceRegistry(&registry);
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        client->screenWidth = kSize;
        client->screenHeight = kSize;
        // The sample prototypes: the scout, the sky objects.
        client->worldManager.LoadPrototypes();
        ASSERT_TRUE(client->worldManager.LoadWorld("Sample"));
        world = client->worldManager.GetCurrentWorld();
        ASSERT_NE(world, nullptr);
        Interface& view = client->interface;
        view.Reset();
        view.viewMode = Interface::kViewWorld;
        ResetWorldViewPass();
        world->GetLayerGrid().CellToWorld(12, 8, target[0], target[1]);
        target[2] = world->GetTerrain().GetHeight(target[0], target[1]);
        Look(0.0f);
    }

    void TearDown() override
    {
        GlobalClient = nullptr;
        client.reset();
        SetResourceRegistry(nullptr);
        SampleResourcesGLTest::TearDown();
    }

    // From `back` behind the target along the heading (x, y) and `up` above it.
    void Look(float sideways, float back = 1200.0f, float up = 1200.0f)
    {
        ViewCamera& camera = client->interface.camera;
        camera.eye[0] = target[0] + sideways;
        camera.eye[1] = target[1] - back;
        camera.eye[2] = target[2] + up;
        camera.LookAt(target);
    }

    // The sample scout on the target's cell, placed as a server's cell
    // position places it: its middle half its height above the ground.
    Object* PlaceScout()
    {
        auto* robot = static_cast<Object*>(world->CreateEntityById(game::testing::kScout, 0));
        if (!robot)
            return nullptr;
        robot->SetWorldPosition({target[0], target[1], 70.0f}, true);
        robot->HandleEvent(kEntityPlaced, 0, 0);
        return robot;
    }

    int PaintNearCentre(const std::vector<uint8_t>& frame) const
    {
        return game::testing::CountSampleRobotPaint(frame, kSize, kSize, kSize / 2, kSize / 2, kSize / 8);
    }

    std::vector<uint8_t> Frame()
    {
        Item_WorldView_Show(nullptr);
        return fixture.readBackBuffer();
    }

    // Pixels that differ from the clear (fog) colour.
    int Drawn(const std::vector<uint8_t>& frame) const
    {
        const float* fog = Toolkit().fogColor;
        int count = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<int>(frame[i + c]) - static_cast<int>(fog[c] * 255.0f)) > 3) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    ResourceRegistry registry;
    std::unique_ptr<Client> client;
    World* world = nullptr;
    float target[3] = {};
};

TEST_F(WorldViewGL, TheWorldViewDrawsTheTerrainUnderTheCamera)
{
    // The terrain's mesh is made on a worker and uploaded by the frames.
    // The first frame clears with the toolkit's start colour; the world's
    // fog colour is the clear colour from then on.
    std::vector<uint8_t> frame = Frame();
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Drawn(frame) > kSize * kSize / 2;
    }));
    const int builds = GetWorldViewMatrixBuilds();
    EXPECT_EQ(builds, 1);

    // The same camera: the same picture, no new view matrix.
    const std::vector<uint8_t> again = Frame();
    EXPECT_EQ(GetWorldViewMatrixBuilds(), builds);
    EXPECT_TRUE(again == frame);

    // A camera moved sideways sees other ground.
    Look(600.0f);
    const std::vector<uint8_t> moved = Frame();
    EXPECT_EQ(GetWorldViewMatrixBuilds(), builds + 1);
    EXPECT_FALSE(moved == frame);
    // The world ticks around the ground under the window's centre.
    const ViewCamera& camera = client->interface.camera;
    const float k = -camera.eye[2] / camera.forward[2];
    const engine::Vec3 centre = client->worldManager.GetView().viewCentre;
    EXPECT_NEAR(centre.x, camera.eye[0] + camera.forward[0] * k, 1.0f);
    EXPECT_NEAR(centre.y, camera.eye[1] + camera.forward[1] * k, 1.0f);
}

TEST_F(WorldViewGL, TheScoutShowsInItsOwnPaintAtTheCentreWhereTheCameraFollowsIt)
{
    // Seen as the game's camera follows a robot: 600 behind, 800 up.
    Look(0.0f, 600.0f, 800.0f);
    std::vector<uint8_t> frame = Frame();
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Drawn(frame) > kSize * kSize / 2;
    }));
    // The world alone shows the robot's paint nowhere.
    EXPECT_EQ(game::testing::CountSampleRobotPaint(frame, kSize, kSize, kSize / 2, kSize / 2, kSize), 0);

    Object* robot = PlaceScout();
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return robot->IsModelInstanceCreated() && ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0;
    }));
    frame = Frame();
    EXPECT_GT(PaintNearCentre(frame), 6);
}

} // namespace
