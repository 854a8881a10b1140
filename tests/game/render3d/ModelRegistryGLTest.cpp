/*
 * Runs the model registry against a GL context. ModelGet hands out a handle at once and queues the
 * parse on a worker; pumping the main loop finishes the load and uploads the mesh into GL buffers.
 * The tests cover handle reuse for known names and failed slots, and ModelsFreeAll while a parse
 * runs or waits in the queue. They also check that a strip and a triangle list draw the same
 * pixels, that two vertex frames blend, and that ReleaseRenderResources drops models and textures.
 */
#include "tests/game/render3d/ModelGLFixture.h"

#include "game/render3d/ModelRegistry.h"
#include "game/render3d/RenderResources.h"

#include "engine/base/AsyncTaskPool.h"

#include <GL/glew.h>

#include <atomic>
#include <cmath>

using namespace toolkit_testing;
using namespace model_fixtures;

namespace {

using ModelRegistryGL = ModelGLTest;

TEST_F(ModelRegistryGL, ModelsParseOnTheWorkerAndUploadOnTheMainThread)
{
    writeModel("cube", cubeWithStrip());
    const int32_t handle = ModelGet("cube");
    EXPECT_EQ(handle, 1);
    // The load is still in flight here: ModelGet does not parse in the call.
    EXPECT_EQ(ModelLoadsInFlight(), 1);
    EXPECT_NE(ModelState(handle), Model::kReady);
    // Nothing of it shows before it is ready.
    EXPECT_EQ(ModelFromHandle(handle)->VariantCount(), 0);
    // Pumping runs the main thread, where the upload happens and the state turns ready.
    ASSERT_TRUE(pumpUntil([handle] { return ModelState(handle) == Model::kReady; }));
    EXPECT_EQ(ModelLoadsInFlight(), 0);
    EXPECT_EQ(ModelFromHandle(handle)->VariantCount(), 1);

    const SubMesh& cube = ModelFromHandle(handle)->variants[0].subMeshes[0];
    EXPECT_TRUE(glIsBuffer(cube.positionBuffer));
    EXPECT_TRUE(glIsBuffer(cube.texCoordBuffer));
    EXPECT_TRUE(glIsBuffer(cube.stripBuffer));
    // A model that comes back as a strip gets no triangle buffer.
    EXPECT_EQ(cube.triangleBuffer, 0u);
    // The buffers hold the indices now.
    EXPECT_TRUE(cube.stripIndices.empty());
    EXPECT_EQ(cube.stripCount, 34);

    // Known names are not loaded again.
    EXPECT_EQ(ModelGet("cube"), handle);
    EXPECT_EQ(ModelLoadsInFlight(), 0);
    // An empty name and a file that does not exist both give handle 0.
    EXPECT_EQ(ModelGet(""), 0);
    EXPECT_EQ(ModelGet("nowhere"), 0);
    EXPECT_EQ(ModelCount(), 2);

    // The GL name is kept before freeing, so the check can show the buffer was deleted.
    const GLuint buffer = cube.positionBuffer;
    ModelFree(handle);
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(ModelFromHandle(handle), nullptr);
    EXPECT_EQ(ModelState(handle), Model::kCleared);
}

TEST_F(ModelRegistryGL, AFailedModelKeepsItsHandleUntilANewNameTakesTheSlot)
{
    mdl::Model bad = cubeWithStrip();
    bad.writtenMagic = "MDLX";
    writeModel("bad", bad);
    writeModel("good", twoFrameMesh());
    const int32_t failed = load("bad");
    EXPECT_EQ(ModelState(failed), Model::kFailed);
    // Never drawn.
    ModelInstance instance = instanceOf(failed);
    // The pixel stays the background grey within 1, so nothing of the failed model was drawn.
    EXPECT_TRUE(near(fixture.pixelAt(draw({&instance}), kSize / 2, kSize / 2), kGrey, 1));

    // Asked again: the same handle, no new load.
    EXPECT_EQ(ModelGet("bad"), failed);
    EXPECT_EQ(ModelLoadsInFlight(), 0);

    // The next new name takes the failed slot.
    EXPECT_EQ(load("good"), failed);
    EXPECT_EQ(ModelState(failed), Model::kReady);
    EXPECT_EQ(ModelCount(), 2);
}

TEST_F(ModelRegistryGL, FreeingEverythingDuringALoadLeavesItsCompletionHarmless)
{
    // 245² = 60,025 vertices, large enough that the parse is still running when everything is
    // freed.
    writeModel("big", modelOf(6, grid(244, 10.0f)));
    writeModel("small", twoFrameMesh());

    // A parse that has started when everything is freed.
    const int32_t running = ModelGet("big");
    const Model* record = ModelFromHandle(running);
    // This waits only until the load has started; the result is not checked.
    pumpUntil([record] { return record->state.load() != Model::kCleared; });
    ModelsFreeAll();
    EXPECT_EQ(ModelCount(), 0);
    EXPECT_EQ(ModelLoadsInFlight(), 0);

    // A parse still queued behind a busy worker is dropped.
    std::atomic<bool> release{false};
    // This I/O task spins until released, so the next model's parse waits behind it in the queue.
    engine::AsyncTaskPool::getInstance()->enqueueTask(engine::AsyncTaskPool::TASK_IO, nullptr, nullptr,
                                                      [&release] {
                                                          while (!release.load())
                                                              std::this_thread::yield();
                                                      });
    EXPECT_NE(ModelGet("small"), 0);
    ModelsFreeAll();
    release = true;
    // Once the worker is released and the decodes drain, the dropped parse must not bring back a
    // model.
    ASSERT_TRUE(drainDecodes());
    EXPECT_EQ(ModelCount(), 0);

    // The registry works on as before.
    EXPECT_EQ(load("small"), 1);
    EXPECT_EQ(ModelState(1), Model::kReady);
    EXPECT_EQ(ModelLoadsInFlight(), 0);
}

TEST_F(ModelRegistryGL, ATriangleListTurnedIntoAStripDrawsTheSamePixels)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kPixelTextureSide * kPixelTextureSide; ++i) {
        const uint8_t x = static_cast<uint8_t>(i % kPixelTextureSide);
        const uint8_t y = static_cast<uint8_t>(i / kPixelTextureSide);
        // Texels of x, y and x^y all differ, so any difference in how triangles map the texture
        // changes pixels.
        pixels.insert(pixels.end(), {x, y, static_cast<uint8_t>(x ^ y), 255});
    }
    const int32_t pattern = TextureHandleOf(CreateTextureFromPixels("pattern", pixels.data()));
    // Wider than the view.
    writeModel("strip", modelOf(5, grid(10, 45.0f)));
    writeModel("list", modelOf(6, grid(10, 45.0f)));
    const int32_t strip = load("strip");
    const int32_t list = load("list");
    ASSERT_NE(ModelFromHandle(strip)->variants[0].subMeshes[0].stripBuffer, 0u);
    ASSERT_NE(ModelFromHandle(list)->variants[0].subMeshes[0].triangleBuffer, 0u);

    ModelInstance a = instanceOf(strip);
    ModelInstance b = instanceOf(list);
    a.material = b.material = pattern;
    const std::vector<uint8_t> fromStrip = draw({&a});
    const std::vector<uint8_t> fromList = draw({&b});
    EXPECT_EQ(fromStrip, fromList);
    // The corner is not background, so the pattern was actually drawn.
    EXPECT_NE(fixture.pixelAt(fromStrip, 5, 5), kGrey);
}

TEST_F(ModelRegistryGL, ALargeVertexAnimatedMeshDraws)
{
    // 10,201 vertices, more than the shared scratch buffer starts with; the
    // second frame lies 10 further right.
    mdl::SubMesh mesh = grid(100, 10.0f);
    const std::vector<float> first = mesh.positions;
    for (size_t i = 0; i < first.size(); ++i)
        mesh.positions.push_back(first[i] + (i % 3 == 0 ? 10.0f : 0.0f));
    mesh.frameCount = 2;
    writeModel("wave", modelOf(4, mesh));
    const int32_t handle = load("wave");
    ASSERT_EQ(ModelState(handle), Model::kReady);
    ModelInstance instance = instanceOf(handle);
    instance.frameA = 0;
    instance.frameB = 1;
    instance.blend = 0.5f;
    const std::vector<uint8_t> frame = draw({&instance});
    // Half way: from -5 to 15 in x.
    EXPECT_EQ(at(frame, 13.0f, 0.0f, 0.0f), kWhite);
    EXPECT_TRUE(near(at(frame, -8.0f, 0.0f, 0.0f), kGrey, 1));
    // The instance's frames were normalised in place.
    EXPECT_EQ(instance.frameA, 0);
    EXPECT_EQ(instance.frameB, 1);
}

TEST_F(ModelRegistryGL, ReleasingTheRenderResourcesFreesModelsAndTextures)
{
    writeModel("cube", cubeWithStrip());
    const int32_t handle = load("cube");
    ASSERT_EQ(ModelState(handle), Model::kReady);
    // This frees the textures too: the white handle no longer resolves.
    ReleaseRenderResources();
    EXPECT_EQ(ModelCount(), 0);
    EXPECT_EQ(TextureFromHandle(white), nullptr);
    // Everything loads again on demand.
    EXPECT_EQ(load("cube"), 1);
}

} // namespace
