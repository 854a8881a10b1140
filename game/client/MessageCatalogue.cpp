/*
 * Holds a constant table that pairs each protocol message id and direction with the name the logs
 * and the traffic report show for it, together with lookups over that table. Names are kept
 * exactly as written, trailing blanks included, and a null name means the id is shown by its
 * number. FindMessage scans the table in order for an entry matching both id and direction, and
 * GetMessageName reduces the match to its name. An id can appear once for each direction with a
 * different entry, and two different ids can share a name, because lookups go by id and never by
 * name.
 */
#include "game/client/MessageCatalogue.h"

namespace {

// The names are fixed-width texts: their trailing blanks belong to them.
constexpr MessageCatalogueEntry kCatalogue[] = {
    {kMsgConnectionAccepted, MessageDirection::Received, "conn req accept "},
    {kMsgConnectionAttemptFailed, MessageDirection::Received, nullptr},
    {kMsgAlreadyConnected, MessageDirection::Received, "allready connect"},
    {kMsgNoFreeIncomingConnections, MessageDirection::Received, "no free inc conn"},
    {kMsgDisconnectionNotification, MessageDirection::Received, nullptr},
    {kMsgConnectionLost, MessageDirection::Received, nullptr},
    {kMsgConnectionBanned, MessageDirection::Received, nullptr},
    {kMsgHeroResponse, MessageDirection::Received, "resp lgn    "},
    {kMsgCreateHeroResponse, MessageDirection::Received, "resp cr hero"},
    {kMsgLoginResponse, MessageDirection::Received, "resp conn inf"},
    {kMsgServerText, MessageDirection::Received, nullptr},
    {kMsgEnteredGame, MessageDirection::Received, "game entered"},
    {kMsgCreatedEntity, MessageDirection::Received, "ent created "},
    {kMsgDeletedEntity, MessageDirection::Received, "ent deleted "},
    {kMsgChangedEntity, MessageDirection::Received, "ent changed "},
    {kMsgMovedEntity, MessageDirection::Received, "robot walk  "},
    {kMsgUsedWeapon, MessageDirection::Received, "weapon used "},
    {kMsgChatMessage, MessageDirection::Received, "chat message"},
    {kMsgDeathEntity, MessageDirection::Received, "act death   "},
    {kMsgReplaceEntity, MessageDirection::Received, "ent replace "},
    {kMsgAttachedContainer, MessageDirection::Received, "attached cnt"},
    {kMsgDetachedContainer, MessageDirection::Received, "detached cnt"},
    {kMsgAttachReject, MessageDirection::Received, "attach rej  "},
    {kMsgDetachReject, MessageDirection::Received, "detach rej  "},
    {kMsgScriptQuestion, MessageDirection::Received, "scrpt qstion"},
    {kMsgReplaceItemResult, MessageDirection::Received, "replace item"},
    {kMsgMoveConfirm, MessageDirection::Received, "move confirm"},
    {kMsgMoveReject, MessageDirection::Received, "move reject "},
    {kMsgObjectMoved, MessageDirection::Received, "object moved"},
    {kMsgWeaponReloaded, MessageDirection::Received, "wpn reloaded"},
    {kMsgTeleportation, MessageDirection::Received, "rbt teleport"},
    {kMsgTeleportationNotify, MessageDirection::Received, "rbt tlp notf"},
    {kMsgTeleportHomeNotify, MessageDirection::Received, "rbt tlp home"},
    {kMsgAttackConfirm, MessageDirection::Received, "attack confr"},
    {kMsgAttackReject, MessageDirection::Received, "attack rejec"},
    {kMsgPartyPositions, MessageDirection::Received, "pos in party"},
    {kMsgLocResearch, MessageDirection::Received, "require upgr"},
    {kMsgAttachedTrade, MessageDirection::Received, "attached trd"},
    {kMsgDetachedTrade, MessageDirection::Received, "detached trd"},
    {kMsgModifierInserted, MessageDirection::Received, "modif insert"},
    {kMsgModifierErased, MessageDirection::Received, "modif erased"},
    {kMsgEnvironmentUpdate, MessageDirection::Received, "environment "},
    {kMsgTeleportLocations, MessageDirection::Received, "tel to locs "},
    {kMsgRobotStateChanged, MessageDirection::Received, "rob state change"},
    {kMsgClanOuter, MessageDirection::Received, "get clan        "},
    {kMsgClanInner, MessageDirection::Received, "get clan inner  "},
    {kMsgClanAddMember, MessageDirection::Received, "add clan member "},
    {kMsgClanDeleteMember, MessageDirection::Received, "del clan member "},
    {kMsgClanChangeMember, MessageDirection::Received, "chng clan member"},
    {kMsgClanIcon, MessageDirection::Received, "set clan icon   "},
    {kMsgRobotUpgradeData, MessageDirection::Received, "req upgrade rob "},
    {kMsgLocCraft, MessageDirection::Received, "craft comp list "},
    {kMsgClanRelationChanged, MessageDirection::Received, "chng clan relat "},
    {kMsgClanDeleted, MessageDirection::Received, "clan deleted    "},
    {kMsgEmpty, MessageDirection::Received, "empty"},
    {kMsgItemDestructed, MessageDirection::Received, "item destructed "},
    {kMsgServerAlive, MessageDirection::Received, nullptr},
    {kMsgClanPolitic, MessageDirection::Received, "clan rel list "},
    {kMsgLocQuests, MessageDirection::Received, nullptr},
    {kMsgActiveVariableChanged, MessageDirection::Received, "chng var "},
    {kMsgPolls, MessageDirection::Received, nullptr},
    {kMsgNewIncomingConnection, MessageDirection::Sent, "incom connection"},
    {kMsgNoFreeIncomingConnections, MessageDirection::Sent, "no free inc conn"},
    {kMsgDisconnectionNotification, MessageDirection::Sent, "disconn notific "},
    {kMsgConnectionLost, MessageDirection::Sent, "connection lost "},
    {kMsgConnectionBanned, MessageDirection::Sent, "connect banned "},
    {kMsgLoginHero, MessageDirection::Sent, "rqst lgn    "},
    {kMsgCreateHero, MessageDirection::Sent, "rqst cr hero"},
    {kMsgLoginRequest, MessageDirection::Sent, "rqst lgn pwd"},
    {kMsgGameEnter, MessageDirection::Sent, "game enter  "},
    {kMsgRobotWalk, MessageDirection::Sent, "robot walk  "},
    {kMsgUseWeapon, MessageDirection::Sent, "use weapon  "},
    {kMsgChatRequest, MessageDirection::Sent, "chat message"},
    {kMsgEnterLocation, MessageDirection::Sent, "enter locat "},
    {kMsgAttachContainer, MessageDirection::Sent, "attach cntnr"},
    {kMsgDetachContainer, MessageDirection::Sent, "detach cntnr"},
    {kMsgDropItem, MessageDirection::Sent, "drop item   "},
    {kMsgApplyParams, MessageDirection::Sent, "apply params"},
    {kMsgBuyBody, MessageDirection::Sent, "buy body    "},
    {kMsgUseItem, MessageDirection::Sent, "use item    "},
    {kMsgExtract, MessageDirection::Sent, "extract     "},
    {kMsgRepair, MessageDirection::Sent, "repair      "},
    {kMsgInsure, MessageDirection::Sent, "insure      "},
    {kMsgRespawn, MessageDirection::Sent, "respawn     "},
    {kMsgGetQuest, MessageDirection::Sent, "get quest   "},
    {kMsgTeleport, MessageDirection::Sent, "teleport    "},
    {kMsgChangeBody, MessageDirection::Sent, "change body "},
    {kMsgReplaceItem, MessageDirection::Sent, "replace item"},
    {kMsgScriptAnswer, MessageDirection::Sent, "scrpt answer"},
    {kMsgSellRobot, MessageDirection::Sent, nullptr},
    {kMsgCancelQuest, MessageDirection::Sent, "cancel quest"},
    {kMsgPositionInParty, MessageDirection::Sent, "pos in party"},
    {kMsgUpgradeItem, MessageDirection::Sent, "upgrade item"},
    {kMsgRequireUpgrade, MessageDirection::Sent, "require upgr"},
    {kMsgMoneyTrade, MessageDirection::Sent, "money trade "},
    {kMsgConvertJets, MessageDirection::Sent, "convert jets"},
    {kMsgGetTeleportLocations, MessageDirection::Sent, "get locs tel"},
    {kMsgTeleportToLocation, MessageDirection::Sent, "telep to loc"},
    {kMsgSetClanIcon, MessageDirection::Sent, "set clan icon   "},
    {kMsgUpgradeRobot, MessageDirection::Sent, "upgrade robot   "},
    {kMsgRequestRobotUpgrade, MessageDirection::Sent, "req upgrade rob "},
    {kMsgOfferRobotTrade, MessageDirection::Sent, "offer rob trade "},
    {kMsgCraft, MessageDirection::Sent, "craft           "},
    {kMsgCraftComponentList, MessageDirection::Sent, "craft comp list "},
    {kMsgEmptyRequest, MessageDirection::Sent, "empty"},
    {kMsgRobotAction236, MessageDirection::Sent, nullptr},
    {kMsgKeepAlive, MessageDirection::Sent, nullptr},
    {kMsgClanRelationList, MessageDirection::Sent, "clan rel list"},
    {kMsgNearRobotAction, MessageDirection::Sent, nullptr},
    {kMsgGetQuestList, MessageDirection::Sent, "get quest list"},
    {kMsgDescUpdate, MessageDirection::Sent, "desc upd"},
    {kMsgPollOp, MessageDirection::Sent, nullptr},
    {kMsgRobotColours, MessageDirection::Sent, nullptr},
};

} // namespace

// The span covers the whole array, which has static storage, so the span and any entry pointer
// taken from it stay valid for the life of the program.
std::span<const MessageCatalogueEntry> GetMessageCatalogue()
{
    return kCatalogue;
}

const MessageCatalogueEntry* FindMessage(uint8_t id, MessageDirection direction)
{
    // Every call does a linear scan over the whole table; there is no index by id, so the cost
    // grows with each entry added.
    for (const MessageCatalogueEntry& entry : kCatalogue) {
        // Both fields must match. kMsgNoFreeIncomingConnections is listed as Received and as Sent,
        // and each lookup finds only the entry for its own direction. If an id were listed twice
        // in one direction, the earlier entry would always be found and the later one would never
        // be reached.
        if (entry.id == id && entry.direction == direction)
            return &entry;
    }
    // An id that has no entry in the requested direction gives null. For example, kMsgLoginRequest
    // looked up as Received is not found, because it is listed only as Sent.
    return nullptr;
}

const char* GetMessageName(uint8_t id, MessageDirection direction)
{
    const MessageCatalogueEntry* entry = FindMessage(id, direction);
    // Null comes back both when there is no entry and when the entry's name is null, as for
    // kMsgServerAlive received. A caller that needs to tell the two cases apart should use
    // FindMessage and check the entry first.
    return entry ? entry->name : nullptr;
}
