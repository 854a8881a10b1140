#include "tests/game/render3d/ModelGLFixture.h"
#include "tests/game/screens/SampleRobotPaint.h"
#include "tests/support/ServerMessageScript.h"

#include "game/client/Client.h"
#include "game/model/Object.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/WorldView.h"
#include "game/client/Interface.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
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

    // Level along +y from 1500 above the ground: the upper half of the
    // window looks at the sky, which the fog colour would fill without it.
    void LookAtTheSky()
    {
        ViewCamera& camera = client->interface.camera;
        camera.eye[0] = target[0];
        camera.eye[1] = target[1] - 2000.0f;
        camera.eye[2] = target[2] + 1500.0f;
        const float ahead[3] = {target[0], target[1], target[2] + 1500.0f};
        camera.LookAt(ahead);
    }
    // A pixel near the window's top (GL reads rows bottom-up), where the sky
    // shows when looking at it.
    Rgba SkyPixel(const std::vector<uint8_t>& frame) { return fixture.pixelAt(frame, kSize / 2, kSize - 4); }
    static bool Blue(const Rgba& pixel) { return pixel[2] > pixel[0] + 60; }
    // One of the sample sky's blues (tools/textures/sky_clear.txt); the sea
    // round the island is blue too, but of other blues.
    bool SkyBlue(const Rgba& pixel) const
    {
        const Rgba blues[] = {{0x2f, 0x5e, 0xa8, 255}, {0x3d, 0x6f, 0xb8, 255}, {0x5c, 0x8c, 0xc8, 255}, {0x8f, 0xb5, 0xdc, 255}};
        return std::any_of(std::begin(blues), std::end(blues), [&](const Rgba& b) { return near(pixel, b, 8); });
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

    // Pixels of the ground: other than the clear (fog) colour and other
    // than the sky's blue.
    static int Ground(const std::vector<uint8_t>& frame)
    {
        const float* fog = Toolkit().fogColor;
        int count = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            bool fogged = true;
            for (int c = 0; c < 3; ++c)
                fogged = fogged && std::abs(static_cast<int>(frame[i + c]) - static_cast<int>(fog[c] * 255.0f)) <= 3;
            count += !fogged && frame[i + 2] <= frame[i] + 40 ? 1 : 0;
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
    std::vector<uint8_t> frame = Frame();
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Ground(frame) > kSize * kSize / 2;
    }));
    const int builds = GetWorldViewMatrixBuilds();
    EXPECT_EQ(builds, 1);

    // The same camera: the same picture, no new view matrix; every pass
    // counts its two passes into the client's frame statistics.
    const int32_t passes = client->timing[Client::kTimingWorldView].count;
    const int32_t labelPasses = client->timing[Client::kTimingWorldLabels].count;
    const std::vector<uint8_t> again = Frame();
    EXPECT_EQ(GetWorldViewMatrixBuilds(), builds);
    EXPECT_TRUE(again == frame);
    EXPECT_EQ(client->timing[Client::kTimingWorldView].count, passes + 1);
    EXPECT_EQ(client->timing[Client::kTimingWorldLabels].count, labelPasses + 1);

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

TEST_F(WorldViewGL, TheSkyFillsTheViewAboveTheHorizonAndStandsOverTheEye)
{
    // Looking down at the ground, the terrain covers the sky.
    std::vector<uint8_t> frame = Frame();
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Ground(frame) > kSize * kSize * 3 / 4;
    }));
    EXPECT_FALSE(SkyBlue(SkyPixel(frame)));

    LookAtTheSky();
    const ViewCamera& camera = client->interface.camera;
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Blue(SkyPixel(frame));
    }));
    const Rgba pixel = SkyPixel(frame);
    EXPECT_TRUE(SkyBlue(pixel)) << static_cast<int>(pixel[0]) << " " << static_cast<int>(pixel[1]) << " "
                                << static_cast<int>(pixel[2]);

    // The dome stands 150,000 over the eye, the second sky object at its
    // height; neither is in a world, and without snow there is no snowfall.
    const Interface& view = client->interface;
    ASSERT_NE(view.GetSkyObject(0), nullptr);
    ASSERT_NE(view.GetSkyObject(1), nullptr);
    const auto& dome = static_cast<const Object&>(*view.GetSkyObject(0));
    EXPECT_EQ(dome.GetWorld(), nullptr);
    EXPECT_FLOAT_EQ(dome.GetAbsolutePosition().z, camera.eye[2] + 150000.0f);
    EXPECT_FLOAT_EQ(static_cast<const Object&>(*view.GetSkyObject(1)).GetAbsolutePosition().z, camera.eye[2]);

}

TEST_F(WorldViewGL, ANewSkyFromTheServerShowsOnTheDome)
{
    LookAtTheSky();
    std::vector<uint8_t> frame;
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Blue(SkyPixel(frame));
    }));

    // The sample's anomaly sky, the first in this world: the dome's material
    // takes its texture in both places and looks it up at once.
    ASSERT_TRUE(client->renderSettings.Load());
    client->interface.ApplySkyBox(0, 0);
    const Material* material = MaterialAt(MaterialFind("sky_clear"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->stages[0].textureNames, (std::vector<std::string>{"sky_anomaly", "sky_anomaly"}));
    EXPECT_EQ(material->texturesLoaded, 1);
    ASSERT_EQ(material->stages[0].textures.size(), 2u);
    EXPECT_EQ(material->stages[0].textures[0], material->stages[0].textures[1]);

    // One of its crimsons (tools/textures/sky_anomaly.txt) fills the sky.
    const Rgba crimsons[] = {
        {0x5e, 0x14, 0x38, 255}, {0x8a, 0x24, 0x52, 255}, {0xb0, 0x3a, 0x6e, 255}, {0xd8, 0x68, 0x9a, 255}};
    const auto crimson = [&](const Rgba& pixel) {
        return std::any_of(std::begin(crimsons), std::end(crimsons), [&](const Rgba& c) { return near(pixel, c, 8); });
    };
    Rgba pixel;
    EXPECT_TRUE(pumpUntil([&] {
        pixel = SkyPixel(Frame());
        return crimson(pixel);
    })) << static_cast<int>(pixel[0]) << " " << static_cast<int>(pixel[1]) << " " << static_cast<int>(pixel[2]);
}

TEST_F(WorldViewGL, TheScoutShowsInItsOwnPaintAtTheCentreWhereTheCameraFollowsIt)
{
    // Seen as the game's camera follows a robot: 600 behind, 800 up.
    Look(0.0f, 600.0f, 800.0f);
    std::vector<uint8_t> frame = Frame();
    ASSERT_TRUE(pumpUntil([&] {
        frame = Frame();
        return Ground(frame) > kSize * kSize / 2;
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
