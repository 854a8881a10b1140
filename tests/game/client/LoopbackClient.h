#pragma once

#include "tests/game/client/ClientFixture.h"
#include "tests/support/GameTestServer.h"

#include <cstring>

namespace game::testing {

// A client with the scripted game server on loopback as its configured
// server.
class LoopbackClient : public ClientFixture {
protected:
    static constexpr const char* kPassword = "korvant-test-pass";

    void SetUp() override
    {
        ClientFixture::SetUp();
        ASSERT_TRUE(server.Start());
        makeClient();
        aim(server.Port());
    }

    void TearDown() override
    {
        ClientFixture::TearDown();
        server.Stop();
    }

    void aim(uint16_t port)
    {
        ClientConfig& config = client().config;
        std::strcpy(config.address, "127.0.0.1");
        config.port = port;
        config.connectionPassword = kPassword;
    }

    // ConnectClient, then frames until message 16 has been dispatched.
    bool connect()
    {
        return ConnectClient() && pumpUntil([this] { return client().connectionState == 1; })
               && server.WaitForClient(&address);
    }

    GameTestServer server{kPassword};
    netkit::SystemAddress address;
};

} // namespace game::testing
