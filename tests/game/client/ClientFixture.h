#pragma once

#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/screens/MenuDataLoginStandIn.h"
#include "game/ui/DisconnectReasonStandIn.h"
#include "game/ui/ViewCameraStandIn.h"
#include "game/world/SpriteSheetManagerStandIn.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/support/WaitFor.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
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
        GetLoginStatusKeys().clear();
        ViewCameraDistance = 1500.0f;
        folder.write("ClientConfig.xml", kClientConfig);
        folder.write("ClientGameSettings.xml", kGameSettings);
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

// The same with the client made before the test.
class MadeClientFixture : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        makeClient();
    }
};

} // namespace game::testing
