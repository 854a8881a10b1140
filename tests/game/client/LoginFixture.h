#pragma once

#include "game/base/Md5.h"
#include "game/client/Client.h"
#include "game/client/LoginMessages.h"
#include "game/client/LoginRequests.h"
#include "game/screens/MenuDataLogin.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/ReadFile.h"

#include <string>

namespace game::testing {

// The scripted server's login on loopback: a hero list, the hero ready in
// the world "test" (the sample's files), and the account that logs in.
class Login : public LoopbackClient {
protected:
    void SetUp() override
    {
        LoopbackClient::SetUp();
        for (const char* file : {"World.xml", "Layer.mz", "Terrain.mz"})
            folder.write(std::string("worlds/test/") + file,
                         engine::testing::readFile(std::string(KORVANT_RESOURCES) + "worlds/Sample/" + file));
        // The load reads the configuration, login constant included; the
        // server stays the scripted one.
        ASSERT_TRUE(StartClientSession());
        aim(server.Port());

        login.loginResponse.kind = LoginResponse::kHeroList;
        login.loginResponse.text = "hi";
        login.loginResponse.entries.push_back({"Bob", "", 5, 0, "", ""});
        login.heroResponse.kind = HeroResponse::kHeroReady;
        login.heroResponse.worldName = "test";
        login.heroResponse.SetStart(100.0f, -200.0f, 7);
        login.Play();

        account.login = "player1";
        account.passwordDigest = Md5Hex("secret1");
    }

    GameTestLogin login{server};
    LoginCredentials account;
    // What the login screen keeps of the last login answer.
    const LoginResponse& shown() const { return DlgWrk::MenuDataLoginInstance->lastResponse; }
};

} // namespace game::testing
