/*
 * Reads and writes the bodies of the clan messages, and applies messages 134 and 135 to the clan
 * table. Each Read resets its record and reads the fields in wire order, stopping at the first
 * failure through a chain of &&. Each Write writes the id byte and then the fields in that same
 * order. For the clan list message, ClanInnerMessage records in `reached` how far a cut read got,
 * and ReadClanInner replaces only the parts that were reached. ReadClanOuter stores a clan even
 * when its icon was cut off.
 */
#include "game/client/ClanMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/base/ClientLog.h"
#include "game/base/LogWriter.h"
#include "game/client/MessageFields.h"

#include "netkit/BitStream.h"

namespace {

// The entries after a count already read: entries read whole stay.
bool ReadIds(netkit::BitStream& stream, int32_t count, std::vector<int32_t>& ids)
{
    // The 1 is the least space one entry may take; it is used to check the count against what
    // remains in the stream. Each id is a compressed signed value.
    return ReadCountedEntries(stream, count, 1, ids, [&stream](int32_t& id) { return ReadCompressedSigned(stream, id); });
}

void WriteIdList(netkit::BitStream& stream, const std::vector<int32_t>& ids)
{
    // The count goes first, then each id in order.
    stream.WriteCompressed(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        WriteCompressedSigned(stream, id);
}

} // namespace

bool ClanOuterMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // The icon comes last, so when it is cut off, clanId and name are already filled in;
    // ReadClanOuter relies on that.
    return ReadCompressedSigned(stream, clanId) && BitStreamReadString(stream, name) && Clan::ReadIconBytes(stream, icon);
}

void ClanOuterMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    BitStreamWriteString(stream, name);
    Clan::WriteIcon(stream, icon);
}

bool ClanInnerMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    int32_t count = 0;
    if (!ReadCompressedSigned(stream, clanId) || !ReadCompressedSigned(stream, count))
        return false;
    // Set once the count is read and before any entry, so a list cut partway still counts as begun
    // and keeps its whole entries.
    reached = Part::kMembers;
    // A member holds at least its name's length, its number and two bits.
    if (!ReadCountedEntries(stream, count, 4, members, [&stream](std::unique_ptr<ClanMember>& member) {
            // Each entry gets a fresh member before reading into it.
            member = std::make_unique<ClanMember>();
            return member->Read(stream);
        }))
        return false;
    if (!ReadCompressedSigned(stream, value))
        return false;
    // Advances only after the value itself is read, so a cut value never replaces the clan's
    // current one.
    reached = Part::kValue;
    if (!ReadCompressedSigned(stream, count))
        return false;
    // Same pattern for each list: reached moves forward after its count is read, and only then are
    // its entries read.
    reached = Part::kWars;
    if (!ReadIds(stream, count, wars) || !ReadCompressedSigned(stream, count))
        return false;
    reached = Part::kUnions;
    return ReadIds(stream, count, unions);
}

void ClanInnerMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    stream.WriteCompressed(static_cast<uint32_t>(members.size()));
    for (const auto& member : members)
        member->Write(stream);
    WriteCompressedSigned(stream, value);
    WriteIdList(stream, wars);
    WriteIdList(stream, unions);
}

bool ClanMemberAddedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, clanId) && member.Read(stream);
}

void ClanMemberAddedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    member.Write(stream);
}

bool ClanMemberDeletedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, clanId) && BitStreamReadString(stream, name);
}

void ClanMemberDeletedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    BitStreamWriteString(stream, name);
}

bool ClanMemberChangedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, clanId) && member.Read(stream);
}

bool ClanMemberChangedMessage::ReadRename(netkit::BitStream& stream)
{
    renamed = false;
    oldName.clear();
    // An unset flag ends the part with an empty old name and a true result.
    if (!stream.Read(renamed))
        return false;
    return !renamed || BitStreamReadString(stream, oldName);
}

void ClanMemberChangedMessage::Write(netkit::BitStream& stream, bool withRename) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    member.Write(stream);
    // The sender must make this match the receiver's member lookup: the receiver reads the flag
    // only when it has no member of the new name.
    if (!withRename)
        return;
    stream.Write(renamed);
    if (renamed)
        BitStreamWriteString(stream, oldName);
}

bool ClanIconMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, clanId) && Clan::ReadIconBytes(stream, icon);
}

void ClanIconMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    Clan::WriteIcon(stream, icon);
}

bool ClanRelationMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, otherClanId) && stream.Read(relation);
}

void ClanRelationMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, otherClanId);
    stream.Write(relation);
}

bool ClanDeletedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadCompressedSigned(stream, clanId);
}

void ClanDeletedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
}

bool ReadClanOuter(ClanTable& clans, netkit::BitStream& stream)
{
    ClanOuterMessage message;
    const bool complete = message.Read(stream);
    // Id zero means the read stopped before the id, or the id was zero; nothing is stored.
    if (message.clanId == 0)
        return false;
    WriteLog(kClientLogFile, "<< ReadClanOuter %s \n", message.name.c_str());
    if (message.clanId < 0 || message.clanId > ClanTable::kMaxClanId) {
        // The table grows to the id: an id from the server must not size it.
        WriteLog(kClientLogFile, "Clan id %u refused\n", static_cast<uint32_t>(message.clanId));
        return false;
    }
    // The record is built with the id and name only; the icon is added to the record the table
    // keeps.
    auto clan = std::make_unique<Clan>();
    clan->id = message.clanId;
    clan->name = message.name;
    Clan* kept = clans.Store(std::move(clan));
    // A clan announced again under its name keeps its record and takes the
    // new picture.
    if (complete && !message.icon.empty())
        kept->SetIcon(std::move(message.icon));
    return kept != nullptr;
}

bool ReadClanInner(ClanTable& clans, netkit::BitStream& stream)
{
    ClanInnerMessage message;
    // A cut message is still applied up to the part it reached; complete only decides the return
    // value.
    const bool complete = message.Read(stream);
    Clan* clan = clans.Find(message.clanId);
    if (!clan)
        return false;
    using Part = ClanInnerMessage::Part;
    // The parts compare in enum order. Example: a message cut inside the war list has reached ==
    // kWars, so members, value and wars (with their whole entries) are replaced, and the unions
    // stay as they were.
    if (message.reached >= Part::kMembers)
        clan->members = std::move(message.members);
    if (message.reached >= Part::kValue)
        clan->value = message.value;
    if (message.reached >= Part::kWars) {
        // The lists are rebuilt through AddWar and AddUnion rather than copied over directly.
        clan->wars.clear();
        for (int32_t id : message.wars)
            clan->AddWar(id);
    }
    if (message.reached >= Part::kUnions) {
        clan->unions.clear();
        for (int32_t id : message.unions)
            clan->AddUnion(id);
    }
    // The result can be false even after some parts have been applied.
    return complete;
}
