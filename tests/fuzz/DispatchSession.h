#pragma once

#include "tests/support/ServerMessageScript.h"

#include "engine/platform/FileUtils.h"

#include <memory>

namespace engine::fuzz {

// A client on the sample world of resources/ with the dispatch scene in it,
// for the targets of server messages; made at the first input and kept.
struct DispatchSession {
    DispatchSession()
    {
        FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        scene = std::make_unique<game::testing::DispatchScene>(*client);
    }
    ~DispatchSession()
    {
        scene.reset();
        client.reset();
        GlobalClient = nullptr;
    }
    std::unique_ptr<Client> client;
    std::unique_ptr<game::testing::DispatchScene> scene;
};

} // namespace engine::fuzz
