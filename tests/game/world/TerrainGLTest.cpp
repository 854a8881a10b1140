#include "game/world/Terrain.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitClientHooks.h"

#include "tests/game/render3d/ToolkitGLFixture.h"

#include <tinyxml2.h>

#include <memory>
#include <string>

using namespace toolkit_testing;

namespace {

// A flat ground 10 units below the eye, seen from above.
class TerrainGL : public ToolkitPassGLTest {
protected:
    void SetUp() override
    {
        ToolkitPassGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NE(solid("ground_red", kRed), nullptr);
        // The detail texture is added less one half: mid grey leaves the base.
        ASSERT_NE(solid("detail_grey", {128, 128, 128, 255}), nullptr);
        // Move the map's first samples in front of the eye.
        params.view[12] = 65200.0f;
        params.view[13] = 65200.0f;
        // Fog is measured from the player (the first three camera words).
        for (int i = 0; i < 6; ++i)
            params.camera[i] = i % 3 == 2 ? 0.0f : -65200.0f;
        params.fogStart = 1000.0f;
        params.fogEnd = 2000.0f;
    }

    void Read(Terrain& terrain, int size)
    {
        const std::string xml = "<Terrain Use=\"1\"><Size X=\"" + std::to_string(size) + "\" Y=\""
                                + std::to_string(size)
                                + "\" DeltaHeight=\"10\"/><Texture Name=\"ground_red\"/>"
                                  "<TextureDetail Name=\"detail_grey\" Scale=\"4\"/></Terrain>";
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        terrain.ReadXml(document.FirstChildElement("Terrain"));
        ASSERT_TRUE(terrain.IsUsed());
    }

    // Runs the completions until the job's has run.
    bool FinishJob(Terrain& terrain)
    {
        return pumpUntil([&] { return !terrain.IsJobRunning(); });
    }

    // A 5 x 5 ground with its 3 x 3 mesh around sample (1, 1) built and uploaded.
    void ReadAndUpload(Terrain& terrain)
    {
        Read(terrain, 5);
        ASSERT_TRUE(terrain.RequestMesh(1, 1, 4));
        ASSERT_TRUE(FinishJob(terrain));
        while (terrain.IsUploadPending())
            terrain.UploadStep();
    }

    // A marker queued behind every job on the same queue has completed.
    bool DrainOtherWork()
    {
        bool done = false;
        engine::AsyncTaskPool::getInstance()->enqueueTask(
            engine::AsyncTaskPool::TASK_OTHER, [&done](void*) { done = true; }, nullptr, [] {});
        return pumpUntil([&done] { return done; });
    }
};

TEST_F(TerrainGL, TheMeshAppearsAfterTheJobTheUploadAndTheSwap)
{
    Terrain terrain;
    Read(terrain, 5);
    EXPECT_EQ(pass([&] { terrain.Draw(params); }), kGrey); // nothing built yet

    ASSERT_TRUE(terrain.RequestMesh(1, 1, 4)); // samples 0 to 2: 3 x 3
    EXPECT_FALSE(terrain.RequestMesh(1, 1, 4)); // one job at a time
    ASSERT_TRUE(FinishJob(terrain));
    ASSERT_TRUE(terrain.IsUploadPending());
    // 14 indices and 9 vertices, one per step, and the swap.
    int steps = 0;
    while (terrain.IsUploadPending()) {
        EXPECT_EQ(terrain.GetDrawnIndexCount(), 0);
        terrain.UploadStep();
        ++steps;
    }
    EXPECT_EQ(steps, 14 + 9 + 1);
    EXPECT_EQ(terrain.GetDrawnIndexCount(), 14);
    EXPECT_TRUE(near(pass([&] { terrain.Draw(params); }), kRed, 2));
    // The same window again builds nothing.
    EXPECT_FALSE(terrain.RequestMesh(1, 1, 4));

    // A new window: the old mesh stays drawn until the last step swaps.
    ASSERT_TRUE(terrain.RequestMesh(3, 3, 4));
    ASSERT_TRUE(FinishJob(terrain));
    EXPECT_FALSE(terrain.RequestMesh(1, 1, 4)); // not while uploading
    for (int i = 0; i < 10; ++i)
        terrain.UploadStep();
    EXPECT_EQ(terrain.GetDrawnIndexCount(), 14);
    EXPECT_TRUE(near(pass([&] { terrain.Draw(params); }), kRed, 2));
    while (terrain.IsUploadPending())
        terrain.UploadStep();
    EXPECT_EQ(terrain.GetWindow(), (Terrain::Window{1, 1, 4, 4}));
    EXPECT_EQ(terrain.GetDrawnIndexCount(), 3 * 8 + 2 * 2);
}

// The ground and then a model in one pass: the ground leaves the vertex
// arrays as the state cache knows them, and what follows is drawn.
TEST_F(TerrainGL, AnItemDrawnAfterTheGroundShows)
{
    const int32_t blue = TextureHandleOf(solid("blue", kBlue));
    Terrain terrain;
    ReadAndUpload(terrain);
    if (HasFatalFailure())
        return;
    const Quad quad(0.0f, 0.0f, -5.0f, 2.0f);
    // A frame's earlier draws leave the arrays of positions and texture
    // coordinates switched on.
    EXPECT_TRUE(near(pass([&] { DrawQueueAddItem(quad.geometry(), blue, nullptr); }), kBlue, 2));
    EXPECT_TRUE(near(pass([&] {
                         terrain.Draw(params);
                         DrawQueueAddItem(quad.geometry(), blue, nullptr);
                     }),
                     kBlue, 2));
}

// The rings lie around the player (u_eye, under the centre here); the
// interface decides whether they show.
TEST_F(TerrainGL, WeaponRangeRingsShowWhileTheInterfaceShowsThem)
{
    ASSERT_NE(solid("game/range_max", kGreen), nullptr);
    ASSERT_NE(solid("game/range_min", kBlue), nullptr);
    Terrain terrain;
    ReadAndUpload(terrain);
    if (HasFatalFailure())
        return;

    bool shown = false;
    float reach = 1000.0f;
    ToolkitClientHooks hooks;
    hooks.weaponRanges = [&](float ranges[4]) {
        ranges[0] = reach;
        return shown;
    };
    SetToolkitClientHooks(hooks);
    EXPECT_TRUE(near(pass([&] { terrain.Draw(params); }), kRed, 2));
    shown = true;
    EXPECT_TRUE(near(pass([&] { terrain.Draw(params); }), kGreen, 2));
    // No reach, no ring.
    reach = 0.0f;
    EXPECT_TRUE(near(pass([&] { terrain.Draw(params); }), kRed, 2));
    SetToolkitClientHooks({});
}

TEST_F(TerrainGL, TwentyIndicesUploadOneByOne)
{
    Terrain small;
    Read(small, 10);
    ASSERT_TRUE(small.RequestMesh(5, -3, 10)); // x 0 to 9, y 0 to 1: 10 x 2
    ASSERT_TRUE(FinishJob(small));
    ASSERT_EQ(small.GetNewIndices().size(), 20u);
    for (int i = 1; i <= 20; ++i) {
        small.UploadStep();
        EXPECT_EQ(small.GetIndicesUploaded(), i);
    }
    while (small.IsUploadPending())
        small.UploadStep();
    EXPECT_EQ(small.GetDrawnIndexCount(), 20);
}

TEST_F(TerrainGL, ATerrainDestroyedDuringItsJobIsNotTouchedByTheCompletion)
{
    auto terrain = std::make_unique<Terrain>();
    Read(*terrain, 200);
    ASSERT_TRUE(terrain->RequestMesh(100, 100, 200));
    terrain.reset();
    EXPECT_TRUE(DrainOtherWork());
}

} // namespace
