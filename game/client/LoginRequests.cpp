/*
 * Builds the login screen's requests and sends them through the global client, and handles the two
 * answers that come back. The login request and the hero request record the message id they await
 * after sending; hero creation only sends. The handlers decode each answer, move the client's
 * connection state forward (to 2 once logged in, to 3 once a hero's world is accepted) and pass
 * the result on to the login screen or the interface.
 */
#include "game/client/LoginRequests.h"

#include "game/client/Client.h"
#include "game/client/ClientScreens.h"
#include "game/client/LoginMessages.h"

#include "engine/base/Log.h"
#include "game/base/MachineId.h"
#include "game/client/IntegritySystem.h"
#include "netkit/BitStream.h"

#include <cstring>

namespace {

// Sends the request and holds back what arrives until the answer is in.
void SendAndAwait(Client& client, const netkit::BitStream& stream, uint8_t answer)
{
    client.Send(stream);
    client.receiveMode = 2;
    client.awaitedId = answer;
}

// The interface's start point must be exactly as large as the message's, so the memcpy in
// OnHeroResponse copies the whole point and nothing more.
static_assert(sizeof(Interface::startPoint) == HeroResponse::kStartPointBytes);

} // namespace

std::string MakeAccountDigest(const LoginCredentials& account, const std::string& loginConstant,
                              const std::string& serverText)
{
    return MakeLoginDigest(loginConstant, account.passwordDigest, serverText);
}

void SendLoginRequest(const LoginCredentials& account)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    IntegritySystem& integrity = *IntegritySystem::GetInstance();
    // The login constant is stored in the integrity system first, and the digest is then computed
    // from that stored value.
    integrity.digest = client->config.loginConstant;

    LoginRequest request;
    request.login = account.login;
    request.digest = MakeAccountDigest(account, integrity.digest, client->serverText);
    request.machineId = GetMachineId();
    netkit::BitStream stream;
    request.Write(stream);
    SendAndAwait(*client, stream, kMsgLoginResponse);
}

void SendLoginHero(const LoginResponseEntry& entry)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    LoginHeroRequest request;
    request.type = entry.type;
    // A negative entry id goes out as its unsigned bit pattern; the compressed write takes an
    // unsigned value.
    request.id = static_cast<uint32_t>(entry.id);
    netkit::BitStream stream;
    request.Write(stream);
    SendAndAwait(*client, stream, kMsgHeroResponse);
}

void SendCreateHero(const LoginCredentials& account, const char* heroName, bool flag)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    CreateHeroRequest request;
    // A null name is sent as an empty name rather than dereferenced.
    request.heroName = heroName ? heroName : "";
    // Only the low byte of the choice is sent; for example, a choice of 257 goes out as 1.
    request.choice = static_cast<uint8_t>(account.heroChoice);
    request.passwordDigest = account.passwordDigest;
    request.login = account.login;
    request.flag = flag;
    netkit::BitStream stream;
    request.Write(stream);
    // Plain Send with no awaited id, so incoming traffic is not held back for an answer.
    client->Send(stream);
}

bool Client::OnLoginResponse(PacketQueueEntry& entry)
{
    // A truncated answer keeps what was read whole; the screen shows it.
    LoginResponse response;
    // The result of Read is ignored, and LoggedIn looks at the kind alone; a response cut off
    // after its kind still logs in, while one with no kind byte keeps kind 0 and does not.
    response.Read(entry.stream);
    if (response.LoggedIn())
        connectionState = 2;
    GetClientScreens().LoginApplyResponse(response);
    return true;
}

bool Client::OnHeroResponse(PacketQueueEntry& entry)
{
    HeroResponse response;
    // The first byte of the packet is the message id, which tells a hero-choice answer from a
    // hero-creation answer; it is set before Read because Read keeps it.
    response.id = entry.stream.GetData()[0];
    const bool read = response.Read(entry.stream);
    // The world name and start point are taken, and state 3 is entered, only for a ready response
    // that was read whole and whose world name passes the folder-name check; every other case only
    // logs.
    if (response.Ready()) {
        if (!read) {
            engine::log("Hero response %d: truncated, the world is not prepared", response.id);
        } else if (!WorldManager::IsSafeFolderName(response.worldName)) {
            engine::log("Hero response %d: world name refused (%zu bytes)", response.id, response.worldName.size());
        } else {
            interface.worldName = response.worldName;
            std::memcpy(interface.startPoint, response.startPoint, sizeof interface.startPoint);
            connectionState = 3;
        }
    }
    // The interface is told the kind in every case, including a refused or truncated world.
    interface.OnLoginResponse(response.kind);
    return true;
}
