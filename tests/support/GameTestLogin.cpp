/*
 * Installs reply scripts on a GameTestServer that answer each step of a client's login from the
 * public fields, so a test sets those fields and then calls Play. Each reply reads its field only
 * when it runs, on the server's thread, and sends its records back through the server, which
 * records the requests itself.
 */
#include "tests/support/GameTestLogin.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageIds.h"

namespace {

// Serializes any record with a Write(stream) method into a fresh stream.
netkit::BitStream Written(const auto& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    return stream;
}

} // namespace

netkit::BitStream GameTestLogin::ServerText(const std::string& text)
{
    netkit::BitStream stream;
    const uint8_t id = kMsgServerText;
    // The id takes the first 8 bits, ahead of the text.
    stream.WriteBits(&id, 8);
    BitStreamWriteString(stream, text);
    return stream;
}

void GameTestLogin::Play()
{
    _server.OnMessage(kMsgNewIncomingConnection, [this](GameTestServer& server, const GameTestServer::Message& message) {
        server.Send(ServerText(serverText), message.client);
    });
    _server.OnMessage(kMsgLoginRequest, [this](GameTestServer& server, const GameTestServer::Message& message) {
        for (const netkit::BitStream& stream : beforeLoginResponse)
            server.Send(stream, message.client);
        LoginRequest request;
        // An unreadable request, or a login without its own entry, gets loginResponse.
        const auto own = message.Read(request) ? loginResponseOf.find(request.login) : loginResponseOf.end();
        server.Send(Written(own != loginResponseOf.end() ? own->second : loginResponse), message.client);
    });
    _server.OnMessage(kMsgLoginHero, [this](GameTestServer& server, const GameTestServer::Message& message) {
        HeroResponse response = heroResponse;
        // The id is stamped on a copy, so the script need not set it and heroResponse stays
        // unchanged.
        response.id = kMsgHeroResponse;
        server.Send(Written(response), message.client);
    });
    _server.OnMessage(kMsgCreateHero, [this](GameTestServer& server, const GameTestServer::Message& message) {
        CreateHeroRequest request;
        // An unreadable creation gets no reply at all.
        if (!message.Read(request))
            return;
        HeroResponse response = createdResponse;
        response.id = kMsgCreateHeroResponse;
        server.Send(Written(response), message.client);
    });
    _server.OnMessage(kMsgGameEnter, [this](GameTestServer& server, const GameTestServer::Message& message) {
        for (const netkit::BitStream& stream : afterGameEnter)
            server.Send(stream, message.client);
    });
}
