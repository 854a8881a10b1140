/*
 * Drives the client's load without a window. StartClientSession reads the configuration, game
 * settings and interface that the shared fixture wrote, and the tests inspect what it set up, how
 * it fails and how ShutdownGame tears it down. Each loop of cases makes a client with makeClient
 * and ends it with ShutdownGame, so globals such as the resource registry start over for each
 * case.
 */
#include "game/client/Client.h"

#include "game/base/StartupValues.h"
#include "game/client/IntegritySystem.h"
#include "game/render3d/ResourceRegistry.h"
#include "tests/game/client/ClientFixture.h"
#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

#include <filesystem>

using game::testing::ClientFixture;

namespace {

using ClientLoad = ClientFixture;

} // namespace

TEST_F(ClientLoad, LoadsEveryPartAndSetsUpTheDialogManager)
{
    WindowWidth = 1024;
    WindowHeight = 768;
    copySamples({"worlds/EntityPrototypes.bin", "worlds/Resources.xml"});
    Client& loading = makeClient();
    ASSERT_TRUE(StartClientSession());
    EXPECT_EQ(loading.runState.load(), 1);
    EXPECT_TRUE(loading.config.loaded);
    EXPECT_EQ(loading.config.connectionPassword, "korvant-test-pass");
    EXPECT_EQ(loading.screenWidth, 1024);
    EXPECT_EQ(loading.screenHeight, 768);
    // The interface of the fixture, scaled to the window.
    EXPECT_NE(loading.dialogManager.GetDialogInfo("StartMenu"), nullptr);
    // The fixture's "All" rectangle is 800 wide, so a 1024-wide window scales by 1024 / 800 =
    // 1.28.
    EXPECT_FLOAT_EQ(loading.dialogManager.GetScaleX(), 1024.0f / 800.0f);
    EXPECT_TRUE(loading.dialogManager.cursorOn);
    EXPECT_EQ(loading.dialogManager.defaultCursor, 2);
    EXPECT_EQ(loading.dialogManager.GetKeyRepeat().firstDelay, 500);
    EXPECT_EQ(loading.dialogManager.GetKeyRepeat().interval, 90);
    EXPECT_EQ(GetResourceRegistry(), &loading.resourceRegistry);
    // The numbers of models and sounds listed in the sample Resources.xml copied above.
    EXPECT_EQ(loading.resourceRegistry.GetModels().Size(), 14);
    EXPECT_EQ(loading.resourceRegistry.GetSounds().Size(), 4);
    EXPECT_EQ(loading.interface.resetCalls, 1);
    EXPECT_EQ(loading.worldManager.GetHeroMoney1Id(), 3002);
    EXPECT_FLOAT_EQ(loading.worldManager.GetGameSettings().cameraHeight, 450.0f);
    EXPECT_EQ(IntegritySystem::GetInstance()->digest.size(), 32u);
    // Nothing is shown before the sheets are in.
    EXPECT_FALSE(loading.dialogManager.IsOpen("StartMenu"));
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
        {"ui/ui.xml", "<RectangleFiles/>"},
    };
    // Every case first rewrites the good files, then breaks one, so only that file can fail the
    // load: a configuration under another root, game settings with no values or no text, an
    // interface without its dialogs.
    for (const auto& c : cases) {
        folder.write("ClientConfig.xml", game::testing::kClientConfig);
        folder.write("ClientGameSettings.xml", game::testing::kGameSettings);
        game::testing::writeFixtureInterface(folder);
        folder.write(c.file, c.text);
        makeClient();
        EXPECT_FALSE(StartClientSession()) << c.file << ": " << c.text;
        // A failed load leaves run state 0.
        EXPECT_EQ(client().runState.load(), 0);
        ShutdownGame();
    }
}

TEST_F(ClientLoad, AFailedLoadShutsTheGameDownOnTheMainThread)
{
    makeClient();
    // A load that returns false: its shutdown is posted to the main thread, not run on the calling
    // side.
    RunClientLoad([] { return false; });
    // The worker's side leaves the client alone.
    ASSERT_NE(GlobalClient, nullptr);
    // Running the queued functions performs the posted shutdown and ends the director.
    runMainThreadFunctions();
    EXPECT_EQ(GlobalClient, nullptr);
    EXPECT_TRUE(engine::Director::getInstance()->isEnding());
}

TEST_F(ClientLoad, TheClientTellsItsObserversWhenItGoes)
{
    Client& going = makeClient();
    ASSERT_TRUE(StartClientSession());
    std::vector<std::string> events;
    game::testing::RecordingObserver watch(&going, "client", events);
    ShutdownGame();
    EXPECT_EQ(events, (std::vector<std::string>{"client:0"}));
    // The observer's first argument is the client's own address.
    EXPECT_EQ(watch.lastA, reinterpret_cast<intptr_t>(&going));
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
    // ResetGameView(1) must keep the hero's server id and load the world named in
    // interface.worldName.
    EXPECT_TRUE(ResetGameView(1));
    EXPECT_EQ(client().interface.heroServerId, 77);
    EXPECT_EQ(client().interface.newPlayerFlag, 1);
    ASSERT_NE(client().worldManager.GetCurrentWorld(), nullptr);
    EXPECT_EQ(client().worldManager.GetCurrentWorldName(), "Valley");
    const ViewCamera& camera = client().interface.camera;
    EXPECT_FLOAT_EQ(camera.firstValue, 79.2f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], -200.0f);
    // Equal to the CameraHeight in the fixture's game settings.
    EXPECT_FLOAT_EQ(camera.eye[2], 450.0f);
    // Looking at the origin: forward points from the eye towards it.
    EXPECT_GT(camera.forward[1], 0.0f);
    EXPECT_LT(camera.forward[2], 0.0f);
    // ResetGameView replaces the minimum of 12 set above.
    EXPECT_FLOAT_EQ(client().frameRate.minimum, 2147483648.0f);
}
