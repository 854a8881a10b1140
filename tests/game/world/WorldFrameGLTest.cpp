#include "tests/game/render3d/ModelGLFixture.h"

#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tests/support/FakeClock.h"
#include "tools/prototypes/PrototypeWriter.h"

using namespace toolkit_testing;

namespace {

constexpr int32_t kWalker = 12;

// The sample robot model and material drawn through the world's frame: the
// view looks down -z from the origin (the fixture's identity view), the
// robots stand 40 units in front of it.
class WorldFrameGL : public SampleResourcesGLTest {
protected:
    void SetUp() override
    {
        SampleResourcesGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(registry.Load());
        SetResourceRegistry(&registry);
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
        const std::vector<PrototypeRecord> records = {PrototypeRecord("Robot", kWalker, "Walker")
                                                          .Set("flags", "1")
                                                          .Set("model", "1")
                                                          .Set("material", "1")
                                                          .Set("size", "20 20 20")};
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        manager.GetPrototypes().Read(file);

        camera.fieldOfView = 90.0f;
        camera.forward[2] = -1.0f;
        camera.right[0] = 1.0f;
        camera.up[1] = 1.0f;
    }

    void TearDown() override
    {
        SetResourceRegistry(nullptr);
        SampleResourcesGLTest::TearDown();
    }

    Object* PlaceRobot(float x, float y, float z)
    {
        auto* robot = static_cast<Object*>(world->CreateEntityById(kWalker, 0));
        robot->SetFlags(robot->GetFlags() | Entity::kFlagAbsoluteHeight);
        robot->SetWorldPosition({x, y, z}, true);
        robot->HandleEvent(kEntityPlaced, 0, 0);
        return robot;
    }

    // One frame of the world as the world view runs it; the number of
    // instances the frame queued, and the picture.
    std::vector<uint8_t> Frame(int32_t& queued)
    {
        world->PrepareFrame(camera, params);
        return passFrame([&] {
            world->DrawObjects();
            world->CullObjects();
            queued = DrawPass().instanceCount;
        });
    }

    int Covered(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& empty) const
    {
        int count = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            count += frame[i] != empty[i] || frame[i + 1] != empty[i + 1] || frame[i + 2] != empty[i + 2];
        return count;
    }

    engine::testing::FakeClock clock;
    ResourceRegistry registry;
    WorldManager manager;
    World* world = nullptr;
    ViewCamera camera;
};

TEST_F(WorldFrameGL, ARobotInViewIsDrawnUntilItWalksOutOfTheFrustum)
{
    int32_t queued = 0;
    const std::vector<uint8_t> empty = Frame(queued);
    EXPECT_EQ(queued, 0);

    Object* robot = PlaceRobot(0.0f, 0.0f, -40.0f);
    // The model loads on the worker; the frame asks for it.
    ASSERT_TRUE(pumpUntil([&] {
        Frame(queued);
        return robot->IsModelInstanceCreated() && ModelLoadsInFlight() == 0;
    }));
    std::vector<uint8_t> frame = Frame(queued);
    EXPECT_EQ(queued, 1);
    EXPECT_GT(Covered(frame, empty), 20);

    // Walked far to the side: gone at the next culling run, five a second.
    ASSERT_TRUE(robot->SetWorldPosition({400.0f, 0.0f, -40.0f}, false));
    int elapsed = 0;
    while (queued != 0 && elapsed < 400) {
        clock.advanceSeconds(0.016);
        elapsed += 16;
        frame = Frame(queued);
    }
    EXPECT_EQ(queued, 0);
    EXPECT_LE(elapsed, 224);
    EXPECT_EQ(Covered(frame, empty), 0);
    EXPECT_EQ(world->GetFrameStatistics().activeCulled, 1);

    // Picking finds it in its new cell.
    std::vector<Object*> hits;
    EXPECT_GT(world->PickObject({0.0f, 0.0f, -40.0f}, {1000.0f, 0.0f, -40.0f}, hits), 0.0f);
    EXPECT_EQ(hits, std::vector<Object*>{robot});
}

} // namespace
