#include "tests/game/render3d/ModelGLFixture.h"

#include "game/model/Object.h"
#include "game/model/ObjectComposite.h"
#include "game/model/SubjectEvents.h"
#include "game/model/PrototypesManager.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tools/passive/PassiveWriter.h"
#include "tools/prototypes/PrototypeWriter.h"

using namespace toolkit_testing;

namespace {

// A passive building of the sample resources in a world, drawn as the world
// frame draws an object: through its model instance, with the view as the
// draw context. The view puts the world's origin 40 in front of the eye, so
// a world point shows where the fixture's model-space point does.
class PassiveObjectGL : public SampleResourcesGLTest {
protected:
    void SetUp() override
    {
        SampleResourcesGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        registry.GetModels().Add("models/building");
        registry.GetShaders().Add("building");
        SetResourceRegistry(&registry);

        std::vector<uint8_t> prototypes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile({PrototypeRecord("Object", 20, "Hut")
                                            .Set("model", "1")
                                            .Set("material", "1")
                                            .Set("size", "10 7.5 5.5")
                                            .Set("scale", "0.25 0.25 0.25"),
                                        // Two huts side by side, the second turned a quarter.
                                        PrototypeRecord("ObjectComposite", 21, "Yard")
                                            .Set("part", "20")
                                            .Set("placement", "8 6 0  1 0 0  0 1 0  0 0 1")
                                            .Set("placement", "-8 6 0  0 1 0  -1 0 0  0 0 1")},
                                       prototypes, error))
            << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(prototypes.data(), prototypes.size()));
        manager.GetPrototypes().Read(file);
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();

        std::vector<uint8_t> passive;
        ASSERT_TRUE(BuildPassiveFile({PassiveRecord("Object", 20, "hut").Set("position", "8 6 0")}, passive, error))
            << error;
        dir.write("worlds/test/PassiveEntities.bin", std::string(passive.begin(), passive.end()));
        ASSERT_TRUE(world->LoadPassiveEntities(dir.path() + "worlds/test/PassiveEntities"));
        hut = static_cast<Object*>(world->GetEntities().FindLive(1));
        ASSERT_NE(hut, nullptr);

        view = kIdentityMatrix;
        view[14] = -kDistance;
    }

    void TearDown() override
    {
        SetResourceRegistry(nullptr);
        ModelGLTest::TearDown();
    }

    // One frame of the hut, prepared with the view as its draw context.
    std::vector<uint8_t> drawHut()
    {
        return passFrame([this] { hut->PrepareRender(view.data(), false, false); });
    }

    // Whether the pixel of a world point shows something other than the
    // clear colour.
    bool covered(const std::vector<uint8_t>& frame, float x, float y, float z) const
    {
        return at(frame, x, y, z) != kGrey;
    }

    ResourceRegistry registry;
    WorldManager manager;
    World* world = nullptr;
    Object* hut = nullptr;
    Matrix4x4 view{};
};

TEST_F(PassiveObjectGL, ShowsAtItsProjectedPlaceAndKeepsItsMatrixUntilItMoves)
{
    // The first preparation asks for the model; draw once it is ready.
    drawHut();
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; }));
    ASSERT_EQ(ModelState(hut->GetModelInstance().model), Model::kReady);

    const std::vector<uint8_t> first = drawHut();
    EXPECT_TRUE(covered(first, 8.0f, 6.0f, 5.5f));
    EXPECT_FALSE(covered(first, -8.0f, -6.0f, 0.0f));

    // A new view alone leaves the matrix as it was built...
    view[12] = -16.0f;
    const std::vector<uint8_t> sameMatrix = drawHut();
    EXPECT_TRUE(covered(sameMatrix, 8.0f, 6.0f, 5.5f));
    EXPECT_FALSE(covered(sameMatrix, -8.0f, 6.0f, 5.5f));

    // ...a move rebuilds it with the view in force.
    ASSERT_TRUE(hut->SetWorldPosition({8.0f, 6.0f, 0.0f}, false));
    const std::vector<uint8_t> moved = drawHut();
    EXPECT_TRUE(covered(moved, -8.0f, 6.0f, 5.5f));
    EXPECT_FALSE(covered(moved, 8.0f, 6.0f, 5.5f));

    // So does a turn: a quarter turn about z swaps the hut's footprint.
    ASSERT_TRUE(hut->SetDirection({0.0f, 1.0f, 0.0f}, false));
    const std::vector<uint8_t> turned = drawHut();
    EXPECT_TRUE(covered(turned, -8.0f, 6.0f, 5.5f));
}

TEST_F(PassiveObjectGL, ACompositeDrawsEachPartOnceItsModelIsReady)
{
    auto* yard = static_cast<ObjectComposite*>(world->CreateEntity(GetPrototypeById(21), 0));
    ASSERT_NE(yard, nullptr);
    yard->HandleEvent(kEntityCreated, 0, 0);
    const auto drawYard = [&] { return passFrame([&] { yard->PrepareRender(view.data(), false, false); }); };

    // The first frame asks for the hut's model: nothing of the yard shows.
    const std::vector<uint8_t> loading = drawYard();
    ASSERT_EQ(yard->GetPartRecords().size(), 1u);
    EXPECT_FALSE(yard->GetPartRecords()[0].setUp);
    EXPECT_FALSE(covered(loading, 8.0f, 6.0f, 5.5f));

    // Once it is ready the part joins without any event, at both placements.
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; }));
    std::vector<uint8_t> ready = drawYard();
    EXPECT_TRUE(yard->GetPartRecords()[0].setUp);
    EXPECT_TRUE(covered(ready, 8.0f, 6.0f, 5.5f));
    EXPECT_TRUE(covered(ready, -8.0f, 6.0f, 5.5f));
    EXPECT_FALSE(covered(ready, 0.0f, -6.0f, 0.0f));
}

} // namespace
