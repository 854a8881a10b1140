#include "game/client/Client.h"

#include "game/app/StartupValues.h"
#include "game/screens/IntegritySystemStandIn.h"
#include "game/world/FogShadersStandIn.h"
#include "game/world/ResourceRegistryStandIn.h"
#include "tests/game/client/ClientFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using game::testing::ClientFixture;

namespace {

class ClientLoad : public ClientFixture {
protected:
    void writeSheets(const char* enable, int count)
    {
        std::string sheets;
        for (int i = 0; i < count; ++i)
            sheets += "<Sheet FilePlist=\"s" + std::to_string(i) + ".plist\" FileTexture=\"s" + std::to_string(i)
                      + ".png\"/>";
        folder.write("textures/atlas/SpriteSheet.xml", std::string("<SpriteSheets enable=\"") + enable
                                                           + "\" Root=\"textures/atlas/\">" + sheets + "</SpriteSheets>");
    }
};

// Event 0 with the client, as the client goes.
struct DestroyedWatch : Observer {
    explicit DestroyedWatch(Client& client)
        : Observer(&client)
    {
    }
    void OnNotify(int event, intptr_t a, intptr_t) override
    {
        if (event == 0)
            destroyed = a;
    }
    intptr_t destroyed = 0;
};

} // namespace

TEST_F(ClientLoad, LoadsEveryPartAndSetsUpTheDialogManager)
{
    WindowWidth = 1024;
    WindowHeight = 768;
    Client& loading = makeClient();
    ASSERT_TRUE(StartClientSession());
    EXPECT_EQ(loading.runState.load(), 1);
    EXPECT_TRUE(loading.config.loaded);
    EXPECT_EQ(loading.config.connectionPassword, "korvant-test-pass");
    EXPECT_EQ(loading.screenWidth, 1024);
    EXPECT_EQ(loading.screenHeight, 768);
    EXPECT_EQ(loading.dialogManager.initCalls, 1);
    EXPECT_EQ(loading.dialogManager.loadUiCalls, 1);
    EXPECT_TRUE(loading.dialogManager.cursorOn);
    EXPECT_EQ(loading.dialogManager.defaultCursor, 2);
    EXPECT_EQ(loading.dialogManager.keyRepeat.firstDelay, 500);
    EXPECT_EQ(loading.dialogManager.keyRepeat.repeatInterval, 90);
    EXPECT_EQ(GetResourceRegistry(), &loading.resourceRegistry);
    EXPECT_EQ(loading.resourceRegistry.loadCalls, 1);
    EXPECT_EQ(loading.interface.resetCalls, 1);
    EXPECT_EQ(loading.worldManager.loadPrototypesCalls, 1);
    EXPECT_FLOAT_EQ(loading.worldManager.GetGameSettings().cameraHeight, 450.0f);
    EXPECT_EQ(IntegritySystem::GetInstance()->digest, "computed");
    // Nothing is shown before the sheets are in.
    EXPECT_TRUE(loading.dialogManager.opened.empty());
}

TEST_F(ClientLoad, TakesTheStoredCameraHeightOnlyStrictlyInsideTheRange)
{
    const struct {
        float stored;
        float distance;
    } cases[] = {{300.0f, 1500.0f}, {1600.0f, 1500.0f}, {299.0f, 1500.0f}, {301.0f, 301.0f}, {1599.5f, 1599.5f}};
    for (const auto& c : cases) {
        ViewCameraDistance = 1500.0f;
        engine::UserDefault::getInstance()->setFloatForKey("CameraZ", c.stored);
        makeClient();
        ASSERT_TRUE(StartClientSession());
        EXPECT_FLOAT_EQ(ViewCameraDistance, c.distance) << c.stored;
        ShutdownGame();
    }
}

TEST_F(ClientLoad, FailsWithoutItsConfigurationOrGameSettings)
{
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"ClientConfig.xml", "<Config><Address Value=\"127.0.0.1\"/></Config>"},
        {"ClientGameSettings.xml", "<Settings/>"},
        {"ClientGameSettings.xml", ""},
    };
    for (const auto& c : cases) {
        folder.write("ClientConfig.xml", game::testing::kClientConfig);
        folder.write("ClientGameSettings.xml", game::testing::kGameSettings);
        folder.write(c.file, c.text);
        makeClient();
        EXPECT_FALSE(StartClientSession()) << c.file << ": " << c.text;
        EXPECT_EQ(client().runState.load(), 0);
        ShutdownGame();
    }
}

TEST_F(ClientLoad, WithoutSheetsToLoadTheStartMenuOpensAtOnce)
{
    for (const char* enable : {"1", "0"}) {
        writeSheets(enable, std::string(enable) == "1" ? 0 : 2);
        const int shaders = GetRegisterFogShadersCalls();
        makeClient();
        ASSERT_TRUE(loadClient());
        EXPECT_EQ(client().runState.load(), 3) << enable;
        EXPECT_TRUE(client().dialogManager.IsOpen("StartMenu"));
        EXPECT_EQ(client().renderSettings.loadCalls, 1);
        EXPECT_EQ(GetRegisterFogShadersCalls(), shaders + 1);
        ShutdownGame();
    }
}

TEST_F(ClientLoad, TheStartMenuWaitsForEverySheet)
{
    writeSheets("1", 2);
    makeClient();
    ASSERT_TRUE(loadClient());
    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    ASSERT_EQ(sheets->GetSheets().size(), 2u);
    EXPECT_EQ(sheets->GetSheets()[1].texture, "textures/atlas/s1.png");
    EXPECT_TRUE(sheets->FinishNext(true));
    EXPECT_EQ(client().runState.load(), 1);
    EXPECT_FALSE(client().dialogManager.IsOpen("StartMenu"));
    EXPECT_TRUE(sheets->FinishNext(true));
    EXPECT_EQ(client().runState.load(), 3);
    EXPECT_TRUE(client().dialogManager.IsOpen("StartMenu"));
}

TEST_F(ClientLoad, AFailedLoadShutsTheGameDownOnTheMainThread)
{
    makeClient();
    RunClientLoad([] { return false; });
    // The worker's side leaves the client alone.
    ASSERT_NE(GlobalClient, nullptr);
    runMainThreadFunctions();
    EXPECT_EQ(GlobalClient, nullptr);
}

TEST_F(ClientLoad, ShutdownSavesTheSettingsOnlyOnceRunning)
{
    const std::string file = folder.path() + "data/UserDefault.xml";
    makeClient();
    ASSERT_TRUE(StartClientSession());
    ShutdownGame();
    EXPECT_FALSE(std::filesystem::exists(file));

    makeClient();
    ASSERT_TRUE(loadClient());
    ASSERT_EQ(client().runState.load(), 3);
    client().interface.viewMode = 1;
    client().settings.soundVolume = 33;
    ShutdownGame();
    EXPECT_EQ(GlobalClient, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("SoundVolume", 0), 33);
}

TEST_F(ClientLoad, TheClientTellsItsObserversWhenItGoes)
{
    Client& going = makeClient();
    ASSERT_TRUE(StartClientSession());
    DestroyedWatch watch(going);
    ShutdownGame();
    EXPECT_EQ(watch.destroyed, reinterpret_cast<intptr_t>(&going));
    EXPECT_FALSE(IntegritySystem::Exists());
    EXPECT_EQ(GetResourceRegistry(), nullptr);
}

TEST_F(ClientLoad, ResettingTheGameViewLoadsTheHerosWorldWithTheStartCamera)
{
    makeClient();
    ASSERT_TRUE(StartClientSession());
    client().interface.heroServerId = 77;
    client().interface.worldName = "Valley";
    client().frameRate.minimum = 12.0f;
    EXPECT_TRUE(ResetGameView(1));
    EXPECT_EQ(client().interface.heroServerId, 77);
    EXPECT_EQ(client().interface.newPlayerFlag, 1);
    ASSERT_NE(client().worldManager.GetCurrentWorld(), nullptr);
    EXPECT_EQ(client().worldManager.GetCurrentWorld()->name, "Valley");
    const ViewCamera& camera = client().interface.camera;
    EXPECT_FLOAT_EQ(camera.firstValue, 79.2f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], -200.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 450.0f);
    // Looking at the origin: forward points from the eye towards it.
    EXPECT_GT(camera.forward[1], 0.0f);
    EXPECT_LT(camera.forward[2], 0.0f);
    EXPECT_FLOAT_EQ(client().frameRate.minimum, 2147483648.0f);
}
