#include "game/client/ClanMessages.h"

#include "game/client/BitStreamStrings.h"
#include "game/client/MessageFields.h"

#include "netkit/BitStream.h"

namespace {

bool ReadIdList(netkit::BitStream& stream, std::vector<int32_t>& ids)
{
    uint32_t count = 0;
    if (!stream.ReadCompressed(count) || !CountFits(stream, count, 1))
        return false;
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!ReadCompressedSigned(stream, id))
            return false;
        ids.push_back(id);
    }
    return true;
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
    uint32_t count = 0;
    // A member holds at least its name's length, its number and two bits.
    if (!ReadCompressedSigned(stream, clanId) || !stream.ReadCompressed(count) || !CountFits(stream, count, 4))
        return false;
    members.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto member = std::make_unique<ClanMember>();
        if (!member->Read(stream))
            return false;
        members.push_back(std::move(member));
    }
    return ReadCompressedSigned(stream, value) && ReadIdList(stream, wars) && ReadIdList(stream, unions);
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
