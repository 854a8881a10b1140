#pragma once

#include "game/client/LoginMessages.h"
#include "tests/support/GameTestServer.h"

#include <map>
#include <string>
#include <vector>

// The server's side of the login, played on a GameTestServer: the server
// text (51) to every client it accepts, the scripted login response (50) to
// a login request (152), the hero responses 48 to a hero choice (150) and 49
// to a readable hero creation (151). The server's record keeps every request, the
// game enter (200) included. The script is read when a reply runs: set it
// before Play.
class GameTestLogin {
public:
    explicit GameTestLogin(GameTestServer& server)
        : _server(server)
    {
    }

    void Play();
    // The server text (51).
    static netkit::BitStream ServerText(const std::string& text);

    std::string serverText = "salt";
    // Sent just before the login response, in order.
    std::vector<netkit::BitStream> beforeLoginResponse;
    LoginResponse loginResponse;
    // The login responses of particular logins, in place of the one above.
    std::map<std::string, LoginResponse> loginResponseOf;
    HeroResponse heroResponse;
    HeroResponse createdResponse;
    // Sent in answer to the game enter, in order: the entities, the game
    // entered (100), what follows.
    std::vector<netkit::BitStream> afterGameEnter;

private:
    GameTestServer& _server;
};
