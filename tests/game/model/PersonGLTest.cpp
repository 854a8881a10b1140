#include "tests/game/world/ToolkitGLFixture.h"

#include "game/client/Client.h"
#include "game/model/PartCanvas.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/world/DrawQueue.h"
#include "game/world/FileBuffer.h"
#include "game/world/ResourceRegistry.h"
#include "game/world/TextureHandles.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureCache.h"

#include "tools/PngWriter.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <filesystem>

using namespace toolkit_testing;

namespace {

constexpr int32_t kStencil = 301;
constexpr int32_t kWalker = 80;

// A 4 x 4 stencil whose alpha tells each pixel apart: 15 x (1 + x + 4y).
std::vector<unsigned char> NumberedPicture()
{
    std::vector<unsigned char> pixels(4 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            pixels[(y * 4 + x) * 4 + 3] = static_cast<unsigned char>(15 * (1 + x + 4 * y));
    }
    return pixels;
}

// A robot in the game view whose one part is the stencil picture
// "textures/stencil.png", named by the item prototype's picture entry (2) in
// the Shaders list.
class PersonGL : public ToolkitGLTest {
protected:
    void SetUp() override
    {
        ToolkitGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::filesystem::create_directories(dir.path() + "textures");
        ASSERT_TRUE(writePng((dir.path() + "textures/stencil.png").c_str(), 4, 4, NumberedPicture()));
        registry.GetShaders().Add("skin");
        registry.GetShaders().Add("stencil");
        SetResourceRegistry(&registry);
        GlobalClient = &client;
        client.interface.viewMode = 1;

        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile({PrototypeRecord("Item", kStencil, "Stencil").Set("item_kind", "23")
                                            .Set("icon", "2"),
                                        PrototypeRecord("Robot", kWalker, "Walker").Set("flags", "0x200")},
                                       bytes, error))
            << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        manager.GetPrototypes().Read(file);
        manager.LoadWorld("test");
        robot = static_cast<Robot*>(manager.GetCurrentWorld()->CreateEntity(GetPrototypeById(kWalker), 0));
        ASSERT_NE(robot, nullptr);
        robot->SetName("Rex");
        part.prototypeId = kStencil;
        part.red = 200;
        part.green = 100;
        part.blue = 50;
        part.x = 10;
        part.y = 20;
        part.quarterTurns = 1;
        robot->SetModelParts({part});
    }

    void TearDown() override
    {
        GlobalClient = nullptr;
        SetResourceRegistry(nullptr);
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

    ResourceRegistry registry;
    Client client;
    WorldManager manager;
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
    const std::vector<unsigned char> picture = NumberedPicture();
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
    client.interface.viewMode = 0;
    robot->BuildModel(true);
    EXPECT_EQ(Cached(), nullptr);
    EXPECT_EQ(robot->GetModelTexture(), 0);
    client.interface.viewMode = 1;
    robot->SetModelParts({part});
    robot->BuildModel(true);
    ASSERT_NE(Cached(), nullptr);
    manager.GetCurrentWorld()->DeleteEntity(robot);
    EXPECT_EQ(Cached(), nullptr);
}

TEST_F(PersonGL, ARecordNotBuiltKeepsNoTextureUnlessForced)
{
    robot->BuildModel(false);
    EXPECT_EQ(Cached(), nullptr);
    // "DisableColor" leaves the paint to the player's own robot.
    client.settings.disableColor = true;
    robot->BuildModel(true);
    EXPECT_EQ(Cached(), nullptr);
}

TEST_F(PersonGL, PreparedForTheFrameWithThePartTextureAndItsAnimationLayers)
{
    DrawPass().ResetCounts();
    robot->PrepareRender(kIdentityMatrix.data(), false, true);
    // A person never joins the world's batches; its built record takes the
    // part texture as its material.
    EXPECT_TRUE(manager.GetCurrentWorld()->GetQueuedInstances().empty());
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

} // namespace
