#pragma once

#include "game/client/Client.h"
#include "game/ui/DialogManager.h"

#include "engine/platform/FileUtils.h"

#include <filesystem>
#include <memory>
#include <string>

// A client for a benchmark on the sample interface: its writable folder
// under the temporary folder, the window's size, the dialogs and the render
// settings loaded, and made the global client. Null, with the error set,
// when the interface does not load.
inline std::unique_ptr<Client> MakeSampleClient(const char* folder, int width, int height, std::string& error)
{
    const std::string working = (std::filesystem::temp_directory_path() / folder).string() + "/";
    std::filesystem::create_directories(working);
    engine::FileUtils::getInstance()->setWritablePath(working);
    auto client = std::make_unique<Client>();
    GlobalClient = client.get();
    client->screenWidth = width;
    client->screenHeight = height;
    client->dialogManager.Init();
    if (!client->dialogManager.LoadUi()) {
        error = "the sample interface does not load";
        return nullptr;
    }
    client->renderSettings.Load();
    return client;
}
