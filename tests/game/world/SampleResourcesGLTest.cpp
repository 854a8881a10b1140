#include "tests/game/render3d/ModelGLFixture.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/RenderResources.h"
#include "game/render3d/ResourceRegistry.h"

using namespace toolkit_testing;

namespace {

// The toolkit started on the resource set the client runs on.
class SampleResourcesGL : public SampleResourcesGLTest {
protected:
    // Pixels of the frame that are not the clear colour.
    static int covered(const std::vector<uint8_t>& frame)
    {
        int count = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            count += !(frame[i] == 97 && frame[i + 1] == 97 && frame[i + 2] == 97);
        return count;
    }
};

TEST_F(SampleResourcesGL, TheScriptsDefineTheSampleMaterialsAndEffects)
{
    for (const char* name : {"robot", "building", "scenery", "crystal", "sky_clear", "particle_smoke", "particle_spark",
                             "particle_snow"})
        EXPECT_NE(MaterialFind(name), 0) << name;
    EXPECT_TRUE(MaterialAt(MaterialFind("sky_clear"))->flags & Material::kSky);
    EXPECT_EQ(MaterialAt(MaterialFind("crystal"))->stages.size(), 2u);
    for (const char* name : {"smoke", "sparks", "exhaust", "snow", "teleport"}) {
        const int32_t effect = ParticleEffectGet(name);
        ASSERT_NE(effect, 0) << name;
        EXPECT_GE(ParticleEffectAt(effect)->material, 1) << name;
        EXPECT_NE(ParticleEmitterCreate(effect), 0) << name;
    }
}

TEST_F(SampleResourcesGL, TheSampleModelsLoadAndDraw)
{
    const int32_t robot = load("models/robot");
    const int32_t building = load("models/building");
    const int32_t crystal = load("models/crystal");
    const int32_t sky = load("models/sky");
    for (int32_t handle : {robot, building, crystal, sky})
        ASSERT_EQ(ModelState(handle), Model::kReady) << handle;

    const Model& r = *ModelFromHandle(robot);
    EXPECT_EQ(r.skeleton.frameCount, 4);
    EXPECT_EQ(r.skeleton.boneCount, 5);
    EXPECT_FALSE(r.variants[0].subMeshes[1].weights.empty());
    EXPECT_EQ(ModelFromHandle(building)->variants[0].subMeshes.size(), 2u);
    EXPECT_EQ(ModelFromHandle(crystal)->variants[0].subMeshes[0].frameCount, 8);

    // Each stood up (its z up) in front of the eye, lowered by `down`.
    const auto standing = [this](int32_t handle, const char* material, float distance, float down) {
        ModelInstance instance = instanceOf(handle);
        instance.material = MaterialGet(material);
        Matrix4x4& m = instance.transforms[0];
        m[5] = 0.0f;
        m[6] = -1.0f;
        m[9] = 1.0f;
        m[10] = 0.0f;
        m[13] = -down;
        m[14] = -distance;
        return instance;
    };
    ModelInstance idle = standing(robot, "robot", 40.0f, 8.0f);
    idle.frameA = 1;
    idle.frameB = 2;
    idle.blend = 0.5f;
    ModelInstance house = standing(building, "building", 90.0f, 8.0f);
    ModelInstance item = standing(crystal, "crystal", 10.0f, 2.0f);
    item.frameA = 2;
    item.frameB = 3;
    item.blend = 0.5f;
    EXPECT_TRUE(pumpUntil([] { return TextureLoadsInFlight() == 0; }));
    for (ModelInstance* instance : {&idle, &house, &item}) {
        const std::vector<uint8_t> frame = draw({instance});
        EXPECT_GT(covered(frame), 50) << instance->model;
        // Textured, not the placeholder of a texture still loading.
        EXPECT_NE(fixture.pixelAt(frame, kSize / 2, kSize / 2 - 2), kGrey) << instance->model;
    }
}

// The town's scenery: each model loads, and drawn with its material, shrunk
// to the view, covers the middle of the window in its texture's colours.
TEST_F(SampleResourcesGL, TheTownsModelsLoadAndDrawWithTheirMaterials)
{
    struct Scenery {
        const char* model;
        const char* material;
        float scale;
        float distance;
        // How far the model's origin goes below the view's middle, in the
        // shrunk model's units.
        float down;
    };
    const Scenery scenery[] = {
        {"models/house", "building", 0.05f, 90.0f, 8.0f},   {"models/tree", "scenery", 0.1f, 90.0f, 20.0f},
        {"models/wall", "scenery", 0.1f, 60.0f, 5.0f},      {"models/crate", "scenery", 0.2f, 50.0f, 8.0f},
        {"models/gate", "scenery", 0.06f, 70.0f, 26.0f},     {"models/lamp", "scenery", 0.5f, 60.0f, -18.0f},
        {"models/rocks", "scenery", 0.08f, 70.0f, 6.0f},    {"models/ore", "scenery", 0.15f, 60.0f, 6.0f},
        {"models/nest", "scenery", 0.15f, 60.0f, 3.0f},     {"models/critter", "scenery", 0.6f, 50.0f, 8.0f},
    };
    for (const Scenery& piece : scenery) {
        SCOPED_TRACE(piece.model);
        const int32_t handle = load(piece.model);
        ASSERT_EQ(ModelState(handle), Model::kReady);
        ModelInstance instance = instanceOf(handle);
        instance.material = MaterialGet(piece.material);
        ASSERT_NE(instance.material, 0);
        // Stood up (its z up, its y away from the eye), shrunk and lowered.
        Matrix4x4& m = instance.transforms[0];
        m[0] = piece.scale;
        m[5] = 0.0f;
        m[6] = -piece.scale;
        m[9] = piece.scale;
        m[10] = 0.0f;
        m[13] = -piece.down;
        m[14] = -piece.distance;
        EXPECT_TRUE(pumpUntil([] { return TextureLoadsInFlight() == 0; }));
        const std::vector<uint8_t> frame = draw({&instance});
        EXPECT_GT(covered(frame), 50);
        EXPECT_NE(fixture.pixelAt(frame, kSize / 2, kSize / 2 - 2), kGrey);
    }
}

TEST_F(SampleResourcesGL, TheWorldResourceListsLoadOnFirstUseAndAgainAfterTheRelease)
{
    ResourceRegistry registry;
    ASSERT_TRUE(registry.Load(ResourceRegistry::kFileName, false));
    ResourceList& models = registry.GetModels();
    ResourceList& shaders = registry.GetShaders();
    ResourceList& effects = registry.GetEffects();
    ASSERT_EQ(models.Size(), 14);
    ASSERT_EQ(effects.Size(), 5);

    const auto loadAll = [&] {
        for (ResourceList* list : {&models, &shaders, &effects}) {
            for (int32_t n = 1; n <= list->Size(); ++n) {
                ASSERT_NE(list->Get(n), nullptr) << list->GetName(n);
                EXPECT_GT(list->Get(n)->handle, 0) << list->GetName(n);
            }
        }
        ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0; }));
        for (int32_t n = 1; n <= models.Size(); ++n)
            EXPECT_EQ(ModelState(models.Get(n)->handle), Model::kReady) << models.GetName(n);
    };
    loadAll();
    // Loaded entries are not asked for again.
    const int32_t robot = models.Get(1)->handle;
    EXPECT_EQ(models.Get(1)->handle, robot);
    EXPECT_EQ(ModelLoadsInFlight(), 0);
    EXPECT_EQ(MaterialAt(shaders.Get(3)->handle), MaterialAt(MaterialFind("crystal")));

    // Leaving the game: the toolkit lets everything go, the lists forget
    // their handles, and the next use loads each entry again.
    ReleaseRenderResources();
    registry.ResetHandles();
    for (ResourceList* list : {&models, &shaders, &effects}) {
        for (const ResourceEntry& entry : list->GetEntries())
            EXPECT_EQ(entry.handle, 0) << entry.name;
    }
    EXPECT_EQ(ModelState(robot), Model::kCleared);
    loadAll();
}

} // namespace
