/*
 * Exercises World's per-frame visibility and batching without a GL context. The fixture writes a
 * prototype table to a buffer, reads it into the manager, and places objects at chosen points. It
 * then runs PrepareFrame, DrawObjects and CullObjects in that order against a camera looking along
 * +x. Passives are read after PrepareFrame and actives after CullObjects, each as a
 * distance-ordered list, along with the frame statistics and model batches. Viewport size and
 * draw-pass counts are global toolkit state, set on entry and cleared on exit.
 */
#include "game/base/StringHash.h"
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/LabelMask.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tests/support/FakeClock.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Prototype ids: passive objects by radius, then actives.
constexpr int32_t kSmall = 1;
// Small and Large differ by two units of size, radius 249 against 250, so one of each just past
// half the view range shows which is kept.
constexpr int32_t kLarge = 2;
constexpr int32_t kTiny = 3;
constexpr int32_t kCrateHandle = 10;
constexpr int32_t kHiddenCrate = 11;
constexpr int32_t kRobot = 12;

// The view looks along +x from the origin with a right angle both ways, so
// the side planes are x = |y| and x = |z|. No player's robot: the view
// centre, kept at the origin, stands in for it. View range 8750.
class WorldFrameTest : public ::testing::Test {
protected:
    WorldFrameTest()
    {
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
        std::vector<PrototypeRecord> records = {
            // Radius: half the length of the size.
            PrototypeRecord("Object", kSmall, "Small").Set("size", "498 0 0"),
            PrototypeRecord("Object", kLarge, "Large").Set("size", "500 0 0"),
            PrototypeRecord("Object", kTiny, "Tiny").Set("size", "200 0 0"),
            PrototypeRecord("Active", kCrateHandle, "Crate").Set("flags", "1").Set("size", "20 0 0"),
            PrototypeRecord("Active", kHiddenCrate, "Hidden").Set("flags", "0x401").Set("size", "20 0 0"),
            PrototypeRecord("Robot", kRobot, "Walker").Set("flags", "1").Set("size", "20 0 0"),
        };
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
        FileBuffer file;
        EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
        manager.GetPrototypes().Read(file);

        camera.fieldOfView = 90.0f;
        camera.forward[0] = 1.0f;
        // Right is -y since forward × up = x × z = -y.
        camera.right[1] = -1.0f;
        camera.up[2] = 1.0f;
        Toolkit().viewportWidth = 100;
        Toolkit().viewportHeight = 100;
        // Reset here and in the destructor so the instance count read in the batching test starts
        // at zero whatever ran before.
        DrawPass().ResetCounts();
    }

    ~WorldFrameTest() override
    {
        Toolkit().viewportWidth = 0;
        Toolkit().viewportHeight = 0;
        DrawPass().ResetCounts();
    }

    // The flag is added before SetWorldPosition, and kEntityPlaced is sent only after it, so the
    // placement event sees the final position.
    Object* Place(int32_t prototype, float x, float y, float z = 0.0f)
    {
        auto* object = static_cast<Object*>(world->CreateEntityById(prototype, 0));
        object->SetFlags(object->GetFlags() | Entity::kFlagAbsoluteHeight);
        object->SetWorldPosition({x, y, z}, true);
        object->HandleEvent(kEntityPlaced, 0, 0);
        return object;
    }

    // The distance in each pair is dropped but the order kept, so comparing with an expected
    // vector also checks that nearer objects come first.
    std::vector<Object*> Passives() const
    {
        std::vector<Object*> objects;
        for (const auto& [distance, object] : world->GetVisiblePassives())
            objects.push_back(object);
        return objects;
    }

    std::vector<Object*> Actives() const
    {
        std::vector<Object*> objects;
        for (const auto& [distance, object] : world->GetVisibleActives())
            objects.push_back(object);
        return objects;
    }

    void Frame()
    {
        world->PrepareFrame(camera, params);
        world->DrawObjects();
        world->CullObjects();
    }

    // Declared before the manager, so it is built first and destroyed last; tests advance it to
    // pass the culling pace and the batch lifetime.
    engine::testing::FakeClock clock;
    WorldManager manager;
    World* world = nullptr;
    ViewCamera camera;
    FrameParams params;
};

TEST(WorldViewRange, FollowsTheDistanceFactorAndSetsTheFog)
{
    WorldManager manager;
    manager.LoadWorld("test");
    World& world = *manager.GetCurrentWorld();
    // The range is linear in the factor, 8750 + f × 91250: 0.5 gives 8750 + 45625 = 54375.
    EXPECT_FLOAT_EQ(world.GetViewRange(0.0f), 8750.0f);
    EXPECT_FLOAT_EQ(world.GetViewRange(0.5f), 54375.0f);
    EXPECT_FLOAT_EQ(world.GetViewRange(1.0f), 100000.0f);

    manager.GetView().viewDistanceFactor = 0.5f;
    ViewCamera camera;
    FrameParams params;
    const float sky[3] = {0.1f, 0.2f, 0.3f};
    world.PrepareFrame(camera, params, sky);
    // Fog runs from 0.6 to 1.2 times the range, 32625 to 65250 here.
    EXPECT_FLOAT_EQ(params.fogStart, 0.6f * 54375.0f);
    EXPECT_FLOAT_EQ(params.fogEnd, 1.2f * 54375.0f);
    EXPECT_EQ(params.fogColor[2], 0.3f);
    EXPECT_EQ(Toolkit().fogColor[1], 0.2f);
    // Without a sky the fog colour does not keep the previous one; the test expects a fixed value.
    world.PrepareFrame(camera, params);
    EXPECT_EQ(params.fogColor[0], 0.67999f);
}

TEST_F(WorldFrameTest, SpheresAreCulledOnlyWhollyOutsideAndSmallOnesBeyondHalfTheRange)
{
    // Radius 100 at 70.7 units outside the plane x = y: still touching.
    Object* touching = Place(kTiny, 1000.0f, 1100.0f);
    // 200 / √2 ≈ 141 units outside x = y, more than the radius 100, so it is culled.
    Place(kTiny, 1000.0f, 1200.0f);
    Place(kTiny, -500.0f, 0.0f);
    // Radius 249 at 5250 lies beyond half the range (4375) and is culled, while Large at 5260
    // stays.
    Object* small = Place(kSmall, 5250.0f, 0.0f);
    Object* large = Place(kLarge, 5260.0f, 0.0f);
    Place(kLarge, 8750.0f, 0.0f);
    Place(kLarge, 9000.0f, 0.0f);
    world->PrepareFrame(camera, params);
    EXPECT_EQ(Passives(), (std::vector<Object*>{touching, large}));
    (void)small;

    const World::FrameStatistics& statistics = world->GetFrameStatistics();
    EXPECT_EQ(statistics.passiveCandidates, 7);
    EXPECT_EQ(statistics.passiveVisible, 2);
    EXPECT_EQ(statistics.passiveCulled, 5);
    EXPECT_EQ(statistics.localEntities, 7);
}

TEST_F(WorldFrameTest, AnUnchangedCameraKeepsThePassiveSet)
{
    Object* near = Place(kTiny, 1000.0f, 0.0f);
    Object* far = Place(kTiny, 20000.0f, 0.0f);
    world->PrepareFrame(camera, params);
    EXPECT_EQ(Passives(), std::vector<Object*>{near});

    // The centre moves next to the far object: the set stays as it was until
    // the camera changes.
    manager.GetView().viewCentre = {20000.0f, 0.0f, 0.0f};
    // The centre has moved but the camera has not, so the old set is kept.
    world->PrepareFrame(camera, params);
    EXPECT_EQ(Passives(), std::vector<Object*>{near});
    // A one-unit eye change counts as a camera change; the set is rebuilt around the moved centre,
    // where only the far object is in range.
    camera.eye[0] = 1.0f;
    world->PrepareFrame(camera, params);
    EXPECT_EQ(Passives(), std::vector<Object*>{far});
    EXPECT_EQ(params.camera[0], 20000.0f);
    EXPECT_EQ(params.camera[3], 1.0f);
}

TEST_F(WorldFrameTest, ActivesSkipTheHiddenAndTheInvisible)
{
    Object* crate = Place(kCrateHandle, 1000.0f, 0.0f);
    Object* nearer = Place(kCrateHandle, 500.0f, 0.0f);
    Place(kCrateHandle, -1000.0f, 0.0f);
    // Its flags differ from the crate's; the test expects it skipped although it stands in view.
    Place(kHiddenCrate, 1000.0f, 10.0f);
    auto* robot = static_cast<Robot*>(Place(kRobot, 1200.0f, 0.0f));
    robot->GetVariables().Set(StringHash("use_invisible"), 1);
    world->PrepareFrame(camera, params);
    robot->PrepareRender(nullptr, false, false);
    // PrepareRender leaves the position clean, so the dirty mark seen after culling comes from
    // CullObjects.
    ASSERT_FALSE(robot->IsPositionDirty());
    EXPECT_TRUE(world->CullObjects());
    EXPECT_EQ(Actives(), (std::vector<Object*>{nearer, crate}));
    EXPECT_TRUE(robot->IsPositionDirty());
    const World::FrameStatistics& statistics = world->GetFrameStatistics();
    // Of five candidates only four are counted, two visible and two culled; one of the skipped
    // ones falls in neither.
    EXPECT_EQ(statistics.activeCandidates, 5);
    EXPECT_EQ(statistics.activeVisible, 2);
    EXPECT_EQ(statistics.activeCulled, 2);

    // Paced: the next frame keeps the list; a deleted active leaves it at once.
    world->PrepareFrame(camera, params);
    // Within the pace the list is kept and CullObjects reports false.
    EXPECT_FALSE(world->CullObjects());
    world->DeleteEntity(crate);
    // A deleted entity leaves the list at once, not at the next cull.
    EXPECT_EQ(Actives(), std::vector<Object*>{nearer});
    // 0.3 s passes the culling pace, so the next call culls again.
    clock.advanceSeconds(0.3);
    world->PrepareFrame(camera, params);
    EXPECT_TRUE(world->CullObjects());

    // Moving and seen again.
    robot->GetVariables().Set(StringHash("use_invisible"), 0);
    camera.eye[2] = 1.0f;
    world->PrepareFrame(camera, params);
    // A camera change culls at once, with no clock advance since the last cull; the robot, no
    // longer invisible, joins nearer.
    EXPECT_TRUE(world->CullObjects());
    EXPECT_EQ(Actives().size(), 2u);
}

TEST_F(WorldFrameTest, OneDrawPerModelMaterialAndVariant)
{
    auto instance = [](int32_t model, int32_t material, float x) {
        ModelInstance made;
        made.enabled = 1;
        made.kind = ModelInstance::kKindModel;
        made.model = model;
        made.material = material;
        Matrix4x4 transform = kIdentityMatrix;
        transform[12] = x;
        made.transforms.push_back(transform);
        return made;
    };
    world->PrepareFrame(camera, params);
    // (1, 4096) and (2, 0) make the same number in 32-bit key arithmetic.
    ModelInstance a = instance(1, 4096, 1.0f);
    ModelInstance b = instance(2, 0, 2.0f);
    ModelInstance c = instance(1, 4096, 3.0f);
    // a and c share model and material, so c's transform is appended to the first queued instance,
    // giving two draws in all.
    world->QueueModelInstances(&a);
    world->QueueModelInstances(&b);
    world->QueueModelInstances(&c);
    world->DrawObjects();
    ASSERT_EQ(DrawPass().instanceCount, 2);
    const ModelInstance& first = *DrawPass().instances[0].instance;
    EXPECT_EQ(first.model, 1);
    ASSERT_EQ(first.transforms.size(), 2u);
    EXPECT_EQ(first.transforms[1][12], 3.0f);
    EXPECT_EQ(DrawPass().instances[1].instance->model, 2);

    // The next frame empties the lists and keeps the batches; once a second
    // they go.
    DrawPass().ResetCounts();
    world->PrepareFrame(camera, params);
    // The batches outlive the frame: their lists are emptied, but both entries remain.
    EXPECT_EQ(world->GetModelBatches().size(), 2u);
    world->DrawObjects();
    EXPECT_EQ(DrawPass().instanceCount, 0);
    // After more than a second unused, the next PrepareFrame removes them.
    clock.advanceSeconds(1.1);
    world->PrepareFrame(camera, params);
    EXPECT_TRUE(world->GetModelBatches().empty());

    // After they went, the same kind starts a batch again rather than
    // joining the one that was.
    world->QueueModelInstances(&a);
    world->QueueModelInstances(&c);
    ASSERT_EQ(world->GetModelBatches().size(), 1u);
    EXPECT_EQ(world->GetModelBatches().begin()->second.transforms.size(), 2u);
}

TEST_F(WorldFrameTest, OverlaysStartFromAClearMask)
{
    LabelMask mask;
    mask.Allocate(64, 32);
    LabelRect taken{0, 0, 8, 8};
    ASSERT_TRUE(mask.TryReserve(taken));
    Place(kCrateHandle, 1000.0f, 0.0f);
    Frame();
    // PrepareOverlays clears the mask first, so the rectangle reserved before the frame can be
    // reserved again.
    world->PrepareOverlays(&mask);
    LabelRect again{0, 0, 8, 8};
    EXPECT_TRUE(mask.TryReserve(again));
}

} // namespace
