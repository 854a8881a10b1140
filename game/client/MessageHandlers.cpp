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
    {100, &Call<&Client::OnEnteredGame>},
    {101, &Call<&Client::OnCreatedEntity>},
    {102, &Call<&Client::OnDeletedEntity>},
    {103, &Call<&Client::OnChangedEntity>},
    {104, &Call<&Client::OnMovedEntity>},
    {105, &Call<&Client::OnUsedWeapon>},
    {106, &Call<&Client::OnChatMessage>},
    {107, &Call<&Client::OnDeathEntity>},
    {108, &Call<&Client::OnReplaceEntity>},
    {109, &Call<&Client::OnAttachContainer>},
    {110, &Call<&Client::OnDetachContainer>},
    {111, &Call<&Client::OnAttachReject>},
    {112, &Call<&Client::OnDetachReject>},
    {113, &Call<&Client::OnScriptQuestion>},
    {114, &Call<&Client::OnReplaceItemResult>},
    {115, &Call<&Client::OnMoveConfirm>},
    {116, &Call<&Client::OnMoveReject>},
    {117, &Call<&Client::OnObjectMoved>},
    {118, &Call<&Client::OnWeaponReloaded>},
    {119, &Call<&Client::OnTeleportation>},
    {120, &Call<&Client::OnTeleportationNotify>},
    {121, &Call<&Client::OnTeleportHomeNotify>},
    {122, &Call<&Client::OnAttackConfirm>},
    {123, &Call<&Client::OnAttackReject>},
    {124, &Call<&Client::OnPartyPositions>},
    {126, &Call<&Client::OnLocResearch>},
    {127, &Call<&Client::OnAttachTradeContainer>},
    {128, &Call<&Client::OnDetachTradeContainer>},
    {129, &Call<&Client::OnModifierInserted>},
    {130, &Call<&Client::OnModifierErased>},
    {131, &Call<&Client::OnEnvironmentUpdate>},
    {132, &Call<&Client::OnTeleportLocations>},
    {133, &Call<&Client::OnRobotStateChanged>},
    {134, &Call<&Client::OnClanOuter>},
    {135, &Call<&Client::OnClanInner>},
    {136, &Call<&Client::OnClanAddMember>},
    {137, &Call<&Client::OnClanDeleteMember>},
    {138, &Call<&Client::OnClanChangeMember>},
    {139, &Call<&Client::OnClanIcon>},
    {140, &Call<&Client::OnRobotUpgradeData>},
    {142, &Call<&Client::OnClanRelationChanged>},
    {143, &Call<&Client::OnClanDeleted>},
    {146, &Call<&Client::OnServerAlive>},
    {149, &Call<&Client::OnActiveVariableChanged>},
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
