#include "game/client/MessageHandlers.h"

#include "game/client/Client.h"

#include "netkit/MessageIdentifiers.h"

#include <array>

namespace {

template <bool (Client::*Method)(PacketQueueEntry&)>
bool Call(Client& client, PacketQueueEntry& entry)
{
    return (client.*Method)(entry);
}

struct Route {
    uint8_t id;
    MessageHandler handler;
};

// One action per received id; every id not listed is counted and dropped.
constexpr Route kRoutes[] = {
    {netkit::ID_CONNECTION_REQUEST_ACCEPTED, &Call<&Client::OnConnectionAccepted>},
    {netkit::ID_CONNECTION_ATTEMPT_FAILED, &Call<&Client::OnConnectionAttemptFailed>},
    {netkit::ID_NO_FREE_INCOMING_CONNECTIONS, &Call<&Client::OnServerFull>},
    {netkit::ID_DISCONNECTION_NOTIFICATION, &Call<&Client::OnDisconnectNotification>},
    {netkit::ID_CONNECTION_LOST, &Call<&Client::OnConnectionLost>},
    {netkit::ID_CONNECTION_BANNED, &Call<&Client::OnConnectionBanned>},
    {51, &Call<&Client::OnServerText>},
    {123, &Call<&Client::OnAttackReject>},
    {131, &Call<&Client::OnEnvironmentUpdate>},
    {135, &Call<&Client::OnClanInner>},
    {146, &Call<&Client::OnServerAlive>},
};

std::array<MessageHandler, 256>& Table()
{
    static std::array<MessageHandler, 256> table = [] {
        std::array<MessageHandler, 256> routes{};
        for (const Route& route : kRoutes)
            routes[route.id] = route.handler;
        return routes;
    }();
    return table;
}

} // namespace

MessageHandler GetMessageHandler(uint8_t id)
{
    return Table()[id];
}

MessageHandler SetMessageHandler(uint8_t id, MessageHandler handler)
{
    MessageHandler previous = Table()[id];
    Table()[id] = handler;
    return previous;
}
