#include "game/client/EnvironmentUpdate.h"
#include "game/client/RequestSenders.h"
#include "game/client/Interface.h"
#include "game/render3d/Material.h"
#include "game/render3d/MaterialTable.h"
#include "tests/game/screens/InGameFixture.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

using Names = std::vector<std::string>;

// In game on the sample resources, with the sample's materials and sky
// layers, which the window's start would read.
class InGameSky : public InGameTest {
protected:
    void SetUp() override
    {
        InGameTest::SetUp();
        if (HasFatalFailure())
            return;
        MaterialScriptLoad(engine::FileUtils::getInstance()->getStringFromFile("shaders/shaders.all"));
        ASSERT_TRUE(client().renderSettings.Load());
    }

    void TearDown() override
    {
        MaterialsFreeAll();
        InGameTest::TearDown();
    }

    static netkit::BitStream SkyBox(bool clear, uint32_t value)
    {
        netkit::BitStream out;
        WriteSkyBoxEnvironmentUpdate(out, clear, value);
        return out;
    }

    // The sample dome's material, which starts on the clear sky.
    static const Names& DomeNames() { return MaterialAt(MaterialFind("sky_clear"))->stages[0].textureNames; }
};

} // namespace

// The sky the server sends before the game is entered shows at once; the
// next one blends from it while the fog fades over 30 seconds.
TEST_F(InGameSky, TheServersSkiesReachTheDomesMaterialAndTheFog)
{
    ASSERT_NE(MaterialAt(MaterialFind("sky_clear")), nullptr);
    login.afterGameEnter.push_back(SkyBox(false, 3));
    ASSERT_TRUE(EnterGame());
    Interface& view = client().interface;
    EXPECT_EQ(DomeNames(), (Names{"sky_anomaly", "sky_anomaly"}));
    EXPECT_NEAR(view.fogColor[0], 150 / 255.0f, 1e-5f);

    server.Send(SkyBox(true, 1), address);
    ASSERT_TRUE(FramesUntil([&] { return DomeNames()[0] == "sky_overcast"; }));
    EXPECT_EQ(DomeNames(), (Names{"sky_overcast", "sky_anomaly"}));
    EXPECT_NEAR(view.fogTarget[2], 215 / 255.0f, 1e-5f);
    // Frames of 40 ms: well inside the fade, the fog is between the two.
    EXPECT_GT(view.fogColor[2], 120 / 255.0f);
    EXPECT_LT(view.fogColor[2], 215 / 255.0f - 0.01f);
}
