#pragma once

#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/screens/LoginScreen.h"
#include "game/screens/MenuDataLogin.h"
#include "game/client/Interface.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/SpriteSheetManager.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/WaitFor.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

namespace game::testing {

inline const char* const kClientConfig = R"(<?xml version="1.0"?>
<Client>
    <Address Value="127.0.0.1"/>
    <ConnectionPassword Value="korvant-test-pass"/>
    <LoginConstant Value="00112233445566778899aabbccddeeff"/>
</Client>
)";

// An interface of a few dialogs: the start menu, one to open and close,
// one whose opening queues console commands, and one whose worker counts
// the 40 ms ticks ("Ticker_Count", registered by the tests that use it).
inline void writeFixtureInterface(const WorkingFolder& folder)
{
    folder.write("ui/ui.xml", R"(<Dialogs RootDir="ui/fixture/">
  <GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs>
</Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>)");
    folder.write("ui/fixture/rects.xml", R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/></Rectangles>)");
    folder.write("ui/fixture/group.xml", R"(<DialogsInfo>
  <StartMenu Id="1000"><NameFileDialog Value="start.xml"/></StartMenu>
  <Options Id="2000"><NameFileDialog Value="options.xml"/></Options>
  <Outer Id="3000"><NameFileDialog Value="outer.xml"/></Outer>
  <Ticker Id="4000"><NameFileDialog Value="ticker.xml"/></Ticker>
</DialogsInfo>)");
    folder.write("ui/fixture/start.xml", R"(<StartMenu Id="1000" Rect="All"/>)");
    folder.write("ui/fixture/options.xml", R"(<Options Id="2000" Rect="All"/>)");
    folder.write("ui/fixture/outer.xml",
                 R"(<Outer Id="3000" Rect="All" Command="command_game Inner;create_menu Options"/>)");
    folder.write("ui/fixture/ticker.xml", R"(<Ticker Id="4000" Rect="All" Worker="Ticker_Count"/>)");
}

inline const char* const kGameSettings = R"(<?xml version="1.0"?>
<GameSettings>
    <InterfaceCameraRangeMin Value="300"/>
    <InterfaceCameraRangeMax Value="1600"/>
    <CameraHeight Value="450"/>
</GameSettings>
)";

// A client made as the main screen makes it, in a working folder of its
// own that holds its resources and its settings store, with sound off.
// ShutdownGame ends it after the test.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loads post their endings to the main thread through it.
        engine::Director::getInstance();
        engine::FileUtils::getInstance()->createDirectory(folder.path() + "data/");
        engine::FileUtils::getInstance()->setWritablePath(folder.path() + "data/");
        engine::UserDefault::destroyInstance();
        InstallUserDefaultData();
        engine::UserDefault::getInstance()->setBoolForKey("DisableSound", true);
        SetAnisotropyQuery([] { return int32_t{8}; });
        GetShownDisconnectReasons().clear();
        ViewCameraDistance = 1500.0f;
        folder.write("ClientConfig.xml", kClientConfig);
        folder.write("ClientGameSettings.xml", kGameSettings);
        writeFixtureInterface(folder);
    }

    void TearDown() override
    {
        ShutdownGame();
        SpriteSheetManager::DestroyInstance();
        SetAnisotropyQuery(nullptr);
    }

    // Made after the test has prepared the store and the files.
    Client& makeClient()
    {
        GlobalClient = new Client;
        return *GlobalClient;
    }
    Client& client() { return *GlobalClient; }

    // Files of the sample resources, copied into the working folder.
    void copySamples(std::initializer_list<const char*> files)
    {
        for (const char* file : files)
            folder.write(file, engine::testing::readFile(std::string(KORVANT_RESOURCES) + file));
    }

    // The interface of the fixture, loaded as the client load loads it.
    void loadInterface()
    {
        client().dialogManager.Init();
        ASSERT_TRUE(client().dialogManager.LoadUi());
    }

    // The load as the main screen runs it, without the worker: the load,
    // then its completion.
    bool loadClient()
    {
        if (!StartClientSession())
            return false;
        OnClientLoaded();
        return true;
    }

    // One frame's network work: receive, then dispatch.
    void pumpNetwork()
    {
        client().ReceivePackets();
        client().DispatchPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <class Done>
    bool pumpUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(15))
    {
        return engine::testing::waitFor(done, [this] { pumpNetwork(); }, deadline);
    }

    // The functions queued for the main thread run.
    void runMainThreadFunctions()
    {
        engine::Director::getInstance()->getScheduler()->update(0.0f);
    }

    WorkingFolder folder;
};

// The same with the client made before the test and its interface loaded.
class MadeClientFixture : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        makeClient();
        loadInterface();
    }
};

} // namespace game::testing
