#include "game/client/MessageHandlers.h"

#include "game/client/Client.h"
#include "game/client/MessageIds.h"

#include <array>
#include <iterator>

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

// Ids the protocol names that carry nothing the client acts on.
constexpr MessageHandler kCountOnly = nullptr;

// The server updates whose readers are still to come: done at once, so they
// are counted and dropped as an id without an action is.
bool AwaitsItsHandler(Client&, PacketQueueEntry&)
{
    return true;
}

// The action of every id the server sends; every id not listed is counted
// and dropped.
constexpr Route kRoutes[] = {
    {kMsgConnectionAccepted, &Call<&Client::OnConnectionAccepted>},
    {kMsgConnectionAttemptFailed, &Call<&Client::OnConnectionAttemptFailed>},
    {kMsgAlreadyConnected, kCountOnly},
    {kMsgNoFreeIncomingConnections, &Call<&Client::OnServerFull>},
    {kMsgDisconnectionNotification, &Call<&Client::OnDisconnectNotification>},
    {kMsgConnectionLost, &Call<&Client::OnConnectionLost>},
    {kMsgConnectionBanned, &Call<&Client::OnConnectionBanned>},
    {kMsgHeroResponse, &Call<&Client::OnHeroResponse>},
    {kMsgCreateHeroResponse, &Call<&Client::OnHeroResponse>},
    {kMsgLoginResponse, &Call<&Client::OnLoginResponse>},
    {kMsgServerText, &Call<&Client::OnServerText>},
    {kMsgEnteredGame, &AwaitsItsHandler},
    {kMsgCreatedEntity, &AwaitsItsHandler},
    {kMsgDeletedEntity, &AwaitsItsHandler},
    {kMsgChangedEntity, &AwaitsItsHandler},
    {kMsgMovedEntity, &AwaitsItsHandler},
    {kMsgUsedWeapon, &AwaitsItsHandler},
    {kMsgChatMessage, &AwaitsItsHandler},
    {kMsgDeathEntity, &AwaitsItsHandler},
    {kMsgReplaceEntity, &AwaitsItsHandler},
    {kMsgAttachedContainer, &AwaitsItsHandler},
    {kMsgDetachedContainer, &AwaitsItsHandler},
    {kMsgAttachReject, &AwaitsItsHandler},
    {kMsgDetachReject, &AwaitsItsHandler},
    {kMsgScriptQuestion, &AwaitsItsHandler},
    {kMsgReplaceItemResult, &AwaitsItsHandler},
    {kMsgMoveConfirm, &AwaitsItsHandler},
    {kMsgMoveReject, &AwaitsItsHandler},
    {kMsgObjectMoved, &AwaitsItsHandler},
    {kMsgWeaponReloaded, &AwaitsItsHandler},
    {kMsgTeleportation, &AwaitsItsHandler},
    {kMsgTeleportationNotify, &AwaitsItsHandler},
    {kMsgTeleportHomeNotify, &AwaitsItsHandler},
    {kMsgAttackConfirm, &AwaitsItsHandler},
    {kMsgAttackReject, &Call<&Client::OnAttackReject>},
    {kMsgPartyPositions, &AwaitsItsHandler},
    {kMsgLocResearch, &AwaitsItsHandler},
    {kMsgAttachedTrade, &AwaitsItsHandler},
    {kMsgDetachedTrade, &AwaitsItsHandler},
    {kMsgModifierInserted, &AwaitsItsHandler},
    {kMsgModifierErased, &AwaitsItsHandler},
    {kMsgEnvironmentUpdate, &Call<&Client::OnEnvironmentUpdate>},
    {kMsgTeleportLocations, &AwaitsItsHandler},
    {kMsgRobotStateChanged, &AwaitsItsHandler},
    {kMsgClanOuter, &AwaitsItsHandler},
    {kMsgClanInner, &Call<&Client::OnClanInner>},
    {kMsgClanAddMember, &AwaitsItsHandler},
    {kMsgClanDeleteMember, &AwaitsItsHandler},
    {kMsgClanChangeMember, &AwaitsItsHandler},
    {kMsgClanIcon, &AwaitsItsHandler},
    {kMsgRobotUpgradeData, &AwaitsItsHandler},
    {kMsgLocCraft, &AwaitsItsHandler},
    {kMsgClanRelationChanged, &AwaitsItsHandler},
    {kMsgClanDeleted, &AwaitsItsHandler},
    {kMsgEmpty, kCountOnly},
    {kMsgItemDestructed, kCountOnly},
    {kMsgServerAlive, &Call<&Client::OnServerAlive>},
    {kMsgClanPolitic, &AwaitsItsHandler},
    {kMsgLocQuests, &AwaitsItsHandler},
    {kMsgActiveVariableChanged, &AwaitsItsHandler},
    {kMsgPolls, &AwaitsItsHandler},
};

constexpr bool EachIdOnce()
{
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
        for (size_t j = i + 1; j < std::size(kRoutes); ++j) {
            if (kRoutes[i].id == kRoutes[j].id)
                return false;
        }
    }
    return true;
}
static_assert(EachIdOnce(), "a received id has two actions");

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
