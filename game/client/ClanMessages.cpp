#include "game/client/ClanMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageFields.h"

#include "netkit/BitStream.h"

namespace {

// The entries after a count already read: entries read whole stay.
bool ReadIds(netkit::BitStream& stream, int32_t count, std::vector<int32_t>& ids)
{
    return ReadCountedEntries(stream, count, 1, ids, [&stream](int32_t& id) { return ReadCompressedSigned(stream, id); });
}

void WriteIdList(netkit::BitStream& stream, const std::vector<int32_t>& ids)
{
    stream.WriteCompressed(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        WriteCompressedSigned(stream, id);
}

} // namespace

bool ClanOuterMessage::Read(netkit::BitStream& stream)
{
    *this = {};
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
    reached = Part::kMembers;
    // A member holds at least its name's length, its number and two bits.
    if (!ReadCountedEntries(stream, count, 4, members, [&stream](std::unique_ptr<ClanMember>& member) {
            member = std::make_unique<ClanMember>();
            return member->Read(stream);
        }))
        return false;
    if (!ReadCompressedSigned(stream, value))
        return false;
    reached = Part::kValue;
    if (!ReadCompressedSigned(stream, count))
        return false;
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
    if (!stream.Read(renamed))
        return false;
    return !renamed || BitStreamReadString(stream, oldName);
}

void ClanMemberChangedMessage::Write(netkit::BitStream& stream, bool withRename) const
{
    stream.Write(kId);
    WriteCompressedSigned(stream, clanId);
    member.Write(stream);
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
