/*
 * Maps each received message id byte to a handler through a 256-entry table, built once on first
 * use from the route list kRoutes. Each handler is a Client member wrapped by Call into the one
 * MessageHandler signature, so the dispatcher never needs to know which members return bool and
 * which return Handled. A compile-time check refuses a route list that gives one id two actions.
 * GetMessageHandler reads an entry and SetMessageHandler swaps one, and ids absent from the list
 * stay null.
 */
#include "game/client/MessageHandlers.h"

#include "game/client/Client.h"
#include "game/client/MessageIds.h"

#include <array>
#include <iterator>
#include <type_traits>

namespace {

// Most handlers answer done (true) or later (false); the few that may
// refuse a message answer with its outcome.
template <auto Method>
Handled Call(Client& client, PacketQueueEntry& entry)
{
    // The extra parentheses make decltype take the type of the call expression. The branch is
    // picked at compile time for each member, so only the matching return is instantiated. A bool
    // member maps true to kDone and false to kLater, and any other member must already return
    // Handled.
    if constexpr (std::is_same_v<decltype((client.*Method)(entry)), bool>)
        return (client.*Method)(entry) ? Handled::kDone : Handled::kLater;
    else
        return (client.*Method)(entry);
}

// One id and its action. A kCountOnly route stores null, just as an unlisted id does.
struct Route {
    uint8_t id;
    MessageHandler handler;
};

// Ids the protocol names that carry nothing the client acts on.
constexpr MessageHandler kCountOnly = nullptr;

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
    {kMsgEnteredGame, &Call<&Client::OnEnteredGame>},
    {kMsgCreatedEntity, &Call<&Client::OnCreatedEntity>},
    {kMsgDeletedEntity, &Call<&Client::OnDeletedEntity>},
    {kMsgChangedEntity, &Call<&Client::OnChangedEntity>},
    {kMsgMovedEntity, &Call<&Client::OnMovedEntity>},
    {kMsgUsedWeapon, &Call<&Client::OnUsedWeapon>},
    {kMsgChatMessage, &Call<&Client::OnChatMessage>},
    {kMsgDeathEntity, &Call<&Client::OnDeathEntity>},
    {kMsgReplaceEntity, &Call<&Client::OnReplaceEntity>},
    {kMsgAttachedContainer, &Call<&Client::OnAttachContainer>},
    {kMsgDetachedContainer, &Call<&Client::OnDetachContainer>},
    {kMsgAttachReject, &Call<&Client::OnAttachReject>},
    {kMsgDetachReject, &Call<&Client::OnDetachReject>},
    {kMsgScriptQuestion, &Call<&Client::OnScriptQuestion>},
    {kMsgReplaceItemResult, &Call<&Client::OnReplaceItemResult>},
    {kMsgMoveConfirm, &Call<&Client::OnMoveConfirm>},
    {kMsgMoveReject, &Call<&Client::OnMoveReject>},
    {kMsgObjectMoved, &Call<&Client::OnObjectMoved>},
    {kMsgWeaponReloaded, &Call<&Client::OnWeaponReloaded>},
    {kMsgTeleportation, &Call<&Client::OnTeleportation>},
    {kMsgTeleportationNotify, &Call<&Client::OnTeleportationNotify>},
    {kMsgTeleportHomeNotify, &Call<&Client::OnTeleportHomeNotify>},
    {kMsgAttackConfirm, &Call<&Client::OnAttackConfirm>},
    {kMsgAttackReject, &Call<&Client::OnAttackReject>},
    {kMsgPartyPositions, &Call<&Client::OnPartyPositions>},
    {kMsgLocResearch, &Call<&Client::OnLocResearch>},
    {kMsgAttachedTrade, &Call<&Client::OnAttachTradeContainer>},
    {kMsgDetachedTrade, &Call<&Client::OnDetachTradeContainer>},
    {kMsgModifierInserted, &Call<&Client::OnModifierInserted>},
    {kMsgModifierErased, &Call<&Client::OnModifierErased>},
    {kMsgEnvironmentUpdate, &Call<&Client::OnEnvironmentUpdate>},
    {kMsgTeleportLocations, &Call<&Client::OnTeleportLocations>},
    {kMsgRobotStateChanged, &Call<&Client::OnRobotStateChanged>},
    {kMsgClanOuter, &Call<&Client::OnClanOuter>},
    {kMsgClanInner, &Call<&Client::OnClanInner>},
    {kMsgClanAddMember, &Call<&Client::OnClanAddMember>},
    {kMsgClanDeleteMember, &Call<&Client::OnClanDeleteMember>},
    {kMsgClanChangeMember, &Call<&Client::OnClanChangeMember>},
    {kMsgClanIcon, &Call<&Client::OnClanIcon>},
    {kMsgRobotUpgradeData, &Call<&Client::OnRobotUpgradeData>},
    {kMsgLocCraft, &Call<&Client::OnLocCraft>},
    {kMsgClanRelationChanged, &Call<&Client::OnClanRelationChanged>},
    {kMsgClanDeleted, &Call<&Client::OnClanDeleted>},
    {kMsgEmpty, kCountOnly},
    {kMsgItemDestructed, kCountOnly},
    {kMsgServerAlive, &Call<&Client::OnServerAlive>},
    {kMsgClanPolitic, &Call<&Client::OnClanPolitic>},
    {kMsgLocQuests, &Call<&Client::OnLocQuests>},
    {kMsgActiveVariableChanged, &Call<&Client::OnActiveVariableChanged>},
    {kMsgPolls, &Call<&Client::OnPolls>},
};

// Compares every pair of routes during constant evaluation, so the quadratic cost is paid only
// when compiling.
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
// Table fills routes in list order, so a repeated id would let the later route silently overwrite
// the earlier one. This assertion stops the build instead.
static_assert(EachIdOnce(), "a received id has two actions");

// A function-local static, so the language runs the filling lambda exactly once, even if the first
// calls race. It returns a reference so that SetMessageHandler's changes are seen by every later
// GetMessageHandler.
std::array<MessageHandler, 256>& Table()
{
    static std::array<MessageHandler, 256> table = [] {
        // Value-initialisation sets all 256 entries to null before the routes are written in.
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
    // A uint8_t id is always 0 to 255, so it cannot index past the 256 entries and needs no bound
    // check.
    return Table()[id];
}

MessageHandler SetMessageHandler(uint8_t id, MessageHandler handler)
{
    // The old action is returned so a caller can restore it. For example, SetMessageHandler(id,
    // nullptr) makes the id count-only and gives back the handler to put back later.
    MessageHandler previous = Table()[id];
    Table()[id] = handler;
    return previous;
}
