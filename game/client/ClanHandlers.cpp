/*
 * Applies the server's clan messages to the client's clan table and tells the hero's observers
 * what changed. Each member handler reads its message record from the entry's stream, looks the
 * clan up by id, changes the table, and then calls NotifyHero with one of the event codes below
 * and two values. Messages 134 and 135 go through ReadClanOuter and ReadClanInner instead. Every
 * handler returns true, including when the read fails or the clan is unknown; in those cases
 * nothing changes and no notice goes out.
 */
#include "game/base/LogWriter.h"
#include "game/client/ClanMessages.h"
#include "game/client/Client.h"
#include "game/base/ClientLog.h"
#include "game/client/UpdateHandlerSupport.h"
#include "game/model/Robot.h"

namespace {

// The clan events the hero's observers (the clan screens) follow.
enum ClanEvent {
    // The values arrive as the event argument of Entity::Notify, so the observers compare against
    // these numbers.
    kMemberAdded = 30,
    kMemberDeleted = 31,
    kMemberChanged = 32,
    kMemberRenamed = 33,
    kIconChanged = 34,
    kRelationChanged = 35,
};

// Does nothing when the interface has no hero. The meaning of a and b depends on the event:
// usually the clan id and then a member's address or a name.
void NotifyHero(Client& client, int event, intptr_t a, intptr_t b)
{
    if (Entity* hero = client.interface.GetHero())
        hero->Notify(event, a, b);
}

} // namespace

bool Client::OnClanOuter(PacketQueueEntry& entry)
{
    WriteLog(kClientLogFile, "<< Update: ClanOuter start read\n");
    // The result of ReadClanOuter is not checked, so the size line is logged whether or not the
    // clan was stored.
    ReadClanOuter(worldManager.GetClans(), entry.stream);
    WriteLog(kClientLogFile, "<< Update: ClanOuter size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnClanInner(PacketQueueEntry& entry)
{
    ReadClanInner(worldManager.GetClans(), entry.stream);
    WriteLog(kClientLogFile, "<< Update: ClanInner size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnClanAddMember(PacketQueueEntry& entry)
{
    ClanMemberAddedMessage message;
    // A message that fails to read is dropped before it changes anything.
    if (!message.Read(entry.stream))
        return true;
    Clan* clan = worldManager.GetClans().Find(message.clanId);
    if (!clan)
        return true;
    // A name already in the clan keeps its member as it is.
    ClanMember* member = clan->FindMember(message.member.name);
    if (!member) {
        // The member is copied out of the message into a heap entry owned by the clan. The address
        // taken from back() stays valid for as long as the clan keeps that entry.
        clan->members.push_back(std::make_unique<ClanMember>(message.member));
        member = clan->members.back().get();
    }
    // The observers get the member's address whether the member is new or was already there.
    NotifyHero(*this, kMemberAdded, message.clanId, reinterpret_cast<intptr_t>(member));
    WriteLog(kClientLogFile, "<< Update: ClanAddMember member: %s size %4d\n", member->name.c_str(),
             SizeInBytes(entry));
    return true;
}

bool Client::OnClanDeleteMember(PacketQueueEntry& entry)
{
    ClanMemberDeletedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Clan* clan = worldManager.GetClans().Find(message.clanId);
    if (clan && clan->RemoveMember(message.name))
        NotifyHero(*this, kMemberDeleted, message.clanId, reinterpret_cast<intptr_t>(message.name.c_str()));
    return true;
}

bool Client::OnClanChangeMember(PacketQueueEntry& entry)
{
    ClanMemberChangedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Clan* clan = worldManager.GetClans().Find(message.clanId);
    if (!clan)
        return true;
    // Copies the number, leader flag and online flag; the name is handled separately by the
    // caller.
    auto takeState = [&message](ClanMember& member) {
        member.number = message.member.number;
        member.leader = message.member.leader;
        member.online = message.member.online;
    };
    if (ClanMember* member = clan->FindMember(message.member.name)) {
        takeState(*member);
        NotifyHero(*this, kMemberChanged, message.clanId, reinterpret_cast<intptr_t>(member));
        return true;
    }
    // The rename part is read only when no member has the new name, which matches the order the
    // sender writes in. A failed read or an unset flag leaves the clan as it was.
    if (!message.ReadRename(entry.stream) || !message.renamed)
        return true;
    // If the old name is not found either, nothing changes and no notice is sent.
    if (ClanMember* member = clan->FindMember(message.oldName)) {
        member->name = message.member.name;
        takeState(*member);
        NotifyHero(*this, kMemberRenamed, message.clanId, reinterpret_cast<intptr_t>(member));
    }
    return true;
}

bool Client::OnClanIcon(PacketQueueEntry& entry)
{
    ClanIconMessage message;
    if (!message.Read(entry.stream))
        return true;
    Clan* clan = worldManager.GetClans().Find(message.clanId);
    if (!clan)
        return true;
    clan->SetIcon(std::move(message.icon));
    // The notice carries no clan id, so observers cannot tell which clan's icon changed.
    NotifyHero(*this, kIconChanged, 0, 0);
    return true;
}

bool Client::OnClanRelationChanged(PacketQueueEntry& entry)
{
    ClanRelationMessage message;
    if (!message.Read(entry.stream))
        return true;
    // Only the player's own clan is changed. Clearing both lists first keeps the other clan in at
    // most one of them: relation 1 adds a war, 2 adds a union, and 0 leaves neither.
    if (Clan* own = FindPlayerClan(worldManager.GetClans(), interface.GetRobot()).clan) {
        own->RemoveWar(message.otherClanId);
        own->RemoveUnion(message.otherClanId);
        if (message.relation == 1)
            own->AddWar(message.otherClanId);
        else if (message.relation == 2)
            own->AddUnion(message.otherClanId);
    }
    // The notice goes out even when the player has no clan.
    NotifyHero(*this, kRelationChanged, message.otherClanId, message.relation);
    return true;
}

bool Client::OnClanDeleted(PacketQueueEntry& entry)
{
    ClanDeletedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Clan* clan = worldManager.GetClans().Find(message.clanId);
    if (!clan)
        return true;
    // Marked first, so that a screen refreshing on the notice no longer
    // takes it for the player's clan and observes it again.
    clan->id = 0;
    // The clan's own observers receive its address. The record stays in the table with id zero.
    clan->Notify(0, reinterpret_cast<intptr_t>(clan), 0);
    return true;
}
