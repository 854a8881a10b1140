#include "tests/game/render3d/ModelGLFixture.h"

#include "game/client/Client.h"
#include "game/model/PartCanvas.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/TextureHandles.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureCache.h"

#include "tests/game/model/NumberedPicture.h"

#include "tools/PngWriter.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <filesystem>

using namespace toolkit_testing;
using object_model_testing::NumberedPicture;
using object_model_testing::TintedTurnedPart;

namespace {

constexpr int32_t kStencil = 301;
constexpr int32_t kWalker = 80;

// What both fixtures draw: the stencil picture "textures/stencil.png" in the
// folder, named by the item prototype's picture entry (2) in the Shaders
// list; a client in the game view; a world with a robot of the record.
struct PaintedRobotScene {
    void Start(const std::string& folder, const char* model, const char* skin, const PrototypeRecord& robotRecord)
    {
        std::filesystem::create_directories(folder + "textures");
        ASSERT_TRUE(writePng((folder + "textures/stencil.png").c_str(), 4, 4, NumberedPicture()));
        if (model)
            registry.GetModels().Add(model);
        registry.GetShaders().Add(skin);
        registry.GetShaders().Add("stencil");
        SetResourceRegistry(&registry);
        GlobalClient = &client;
        client.interface.viewMode = 1;

        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile(
            {PrototypeRecord("Item", kStencil, "Stencil").Set("item_kind", "23").Set("icon", "2"), robotRecord},
            bytes, error))
            << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        manager.GetPrototypes().Read(file);
        manager.LoadWorld("test");
        robot = static_cast<Robot*>(manager.GetCurrentWorld()->CreateEntity(GetPrototypeById(kWalker), 0));
        ASSERT_NE(robot, nullptr);
    }

    void Stop()
    {
        GlobalClient = nullptr;
        SetResourceRegistry(nullptr);
    }

    ResourceRegistry registry;
    Client client;
    WorldManager manager;
    Robot* robot = nullptr;
};

// A robot whose one part is the stencil, turned once and tinted.
class PersonGL : public ToolkitGLTest {
protected:
    void SetUp() override
    {
        ToolkitGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        scene.Start(dir.path(), nullptr, "skin", PrototypeRecord("Robot", kWalker, "Walker").Set("flags", "0x200"));
        if (HasFatalFailure())
            return;
        robot = scene.robot;
        robot->SetName("Rex");
        part = TintedTurnedPart(kStencil);
        robot->SetModelParts({part});
    }

    void TearDown() override
    {
        scene.Stop();
        ToolkitGLTest::TearDown();
    }

    std::string Key() const { return "person/Rex_" + std::to_string(static_cast<int32_t>(robot->GetHandle())); }

    engine::Texture2D* Cached() const { return director->getTextureCache()->getTextureForKey(Key(), false); }

    std::vector<uint8_t> ReadBack(engine::Texture2D* texture) const
    {
        std::vector<uint8_t> pixels(PartCanvas::kSize * PartCanvas::kSize * 4);
        engine::GL::bindTexture2D(texture->getName());
        engine::glcall::getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    PaintedRobotScene scene;
    Robot* robot = nullptr;
    ModelPart part;
};

TEST_F(PersonGL, ThePartTextureIsCachedUnderTheNameAndHandle)
{
    robot->BuildModel(true);
    engine::Texture2D* texture = Cached();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(robot->GetModelTexture(), TextureHandleOf(texture));
    PartCanvas expected;
    const std::vector<uint8_t> picture = NumberedPicture();
    ASSERT_TRUE(expected.Apply(part, picture.data(), 4, 4));
    const std::vector<uint8_t> pixels = ReadBack(texture);
    EXPECT_EQ(pixels, expected.GetPixels());
    // The picture's (0, 3) turned to column 10 of canvas row 235.
    const size_t at = (235 * PartCanvas::kSize + 10) * 4;
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 4),
              (std::vector<uint8_t>{200, 100, 50, 195}));

    // A variant without a picture uses nothing: the texture stays.
    ModelPart missing = part;
    missing.variant = 2;
    robot->SetModelParts({missing});
    robot->BuildModel(true);
    EXPECT_EQ(Cached(), texture);

    // Outside the game view the texture goes, and so it does when the robot
    // is deleted.
    scene.client.interface.viewMode = 0;
    robot->BuildModel(true);
    EXPECT_EQ(Cached(), nullptr);
    EXPECT_EQ(robot->GetModelTexture(), 0);
    scene.client.interface.viewMode = 1;
    robot->SetModelParts({part});
    robot->BuildModel(true);
    ASSERT_NE(Cached(), nullptr);
    scene.manager.GetCurrentWorld()->DeleteEntity(robot);
    EXPECT_EQ(Cached(), nullptr);
}

TEST_F(PersonGL, ARecordNotBuiltKeepsNoTextureUnlessForced)
{
    robot->BuildModel(false);
    EXPECT_EQ(Cached(), nullptr);
    // "DisableColor" leaves the paint to the player's own robot.
    scene.client.settings.disableColor = true;
    robot->BuildModel(true);
    EXPECT_EQ(Cached(), nullptr);
}

TEST_F(PersonGL, PreparedForTheFrameWithThePartTextureAndItsAnimationLayers)
{
    DrawPass().ResetCounts();
    robot->PrepareRender(kIdentityMatrix.data(), false, true);
    // A person never joins the world's batches; its built record takes the
    // part texture as its material.
    EXPECT_TRUE(scene.manager.GetCurrentWorld()->GetModelBatches().empty());
    ASSERT_EQ(DrawPass().instanceCount, 1);
    const InstanceEntry& entry = DrawPass().instances[0];
    EXPECT_EQ(entry.instance, robot->GetOwnModel());
    ASSERT_NE(Cached(), nullptr);
    EXPECT_EQ(entry.instance->material, robot->GetModelTexture());
    EXPECT_EQ(entry.layerCount, 1);
    EXPECT_EQ(entry.layers[0].type, 1);
    EXPECT_FLOAT_EQ(entry.layers[0].weight, 1.0f);
    EXPECT_EQ(entry.instance->animationKey, static_cast<int32_t>((static_cast<uint32_t>(entry.layers[0].frameA) * 257u + 1u) << 16));
    DrawPass().ResetCounts();
}

// A robot that stops on a slope settles to its height over some ticks: each
// frame draws it at its smoothed height, even with nothing else moving.
TEST_F(PersonGL, TheMatrixFollowsTheSettlingDrawingHeight)
{
    const auto drawnHeight = [this] {
        robot->PrepareRender(kIdentityMatrix.data(), false, true);
        return robot->GetOwnModel()->transforms[0][14];
    };
    robot->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(drawnHeight(), 0.0f);
    ASSERT_TRUE(robot->SetWorldPosition({0.0f, 0.0f, 5.0f}, true));
    EXPECT_EQ(drawnHeight(), 0.0f);
    for (int tick = 0; tick < 3; ++tick) {
        robot->HandleEvent(kEntityTick, 0, 0);
        const float height = robot->GetRenderPosition().z;
        EXPECT_GT(height, 0.0f) << tick;
        EXPECT_FLOAT_EQ(drawnHeight(), height) << tick;
    }
    DrawPass().ResetCounts();
}

// A robot drawn with the sample building's model, 40 in front of the eye as
// the passive objects are: first with its prototype's material, then with
// its part texture over it.
class PersonDrawGL : public SampleResourcesGLTest {
protected:
    void SetUp() override
    {
        SampleResourcesGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::filesystem::current_path().string() + "/resources/", dir.path()});
        scene.Start(dir.path(), "models/building", "building",
                    PrototypeRecord("Robot", kWalker, "Walker")
                        .Set("model", "1")
                        .Set("material", "1")
                        .Set("size", "10 7.5 5.5")
                        .Set("scale", "0.25 0.25 0.25"));
        if (HasFatalFailure())
            return;
        robot = scene.robot;
        ASSERT_TRUE(robot->SetWorldPosition({8.0f, 6.0f, 0.0f}, true));
        view = kIdentityMatrix;
        view[14] = -kDistance;
    }

    void TearDown() override
    {
        scene.Stop();
        ModelGLTest::TearDown();
    }

    std::vector<uint8_t> drawRobot()
    {
        return passFrame([this] { robot->PrepareRender(view.data(), false, true); });
    }

    PaintedRobotScene scene;
    Robot* robot = nullptr;
    Matrix4x4 view{};
};

TEST_F(PersonDrawGL, DrawsAtItsRenderPositionWithThePartTextureOnceItHasParts)
{
    drawRobot();
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; }));
    const std::vector<uint8_t> plain = drawRobot();
    EXPECT_NE(at(plain, 8.0f, 6.0f, 5.5f), kGrey);
    EXPECT_EQ(at(plain, -8.0f, -6.0f, 0.0f), kGrey);

    // Parts arrive with the robot's state; the record is built, so an
    // unforced build composes the texture, transparent black but for the
    // stencil, and the next frame draws with it.
    ModelPart part;
    part.prototypeId = kStencil;
    part.red = 255;
    robot->SetModelParts({part});
    robot->BuildModel(false);
    const std::vector<uint8_t> painted = drawRobot();
    EXPECT_NE(robot->GetModelTexture(), 0);
    EXPECT_EQ(robot->GetOwnModel()->material, robot->GetModelTexture());
    EXPECT_NE(at(painted, 8.0f, 6.0f, 5.5f), kGrey);
    EXPECT_NE(at(painted, 8.0f, 6.0f, 5.5f), at(plain, 8.0f, 6.0f, 5.5f));
}

} // namespace
