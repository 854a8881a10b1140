#include "game/client/ClanMessages.h"

#include "game/client/BitStreamStrings.h"
#include "game/client/ChatMessages.h"

#include "netkit/BitStream.h"

namespace {

bool ReadId(netkit::BitStream& stream, int32_t& id)
{
    uint32_t bits = 0;
    if (!stream.ReadCompressed(bits))
        return false;
    id = static_cast<int32_t>(bits);
    return true;
}

void WriteId(netkit::BitStream& stream, int32_t id)
{
    stream.WriteCompressed(static_cast<uint32_t>(id));
}

bool ReadIdList(netkit::BitStream& stream, std::vector<int32_t>& ids)
{
    uint32_t count = 0;
    if (!stream.ReadCompressed(count) || !CountFits(stream, count, 1))
        return false;
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!ReadId(stream, id))
            return false;
        ids.push_back(id);
    }
    return true;
}

void WriteIdList(netkit::BitStream& stream, const std::vector<int32_t>& ids)
{
    stream.WriteCompressed(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        WriteId(stream, id);
}

} // namespace

bool ClanOuterMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, clanId) && BitStreamReadString(stream, name) && Clan::ReadIconBytes(stream, icon);
}

void ClanOuterMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
    BitStreamWriteString(stream, name);
    Clan::WriteIcon(stream, icon);
}

bool ClanInnerMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t count = 0;
    // A member holds at least its name's length, its number and two bits.
    if (!ReadId(stream, clanId) || !stream.ReadCompressed(count) || !CountFits(stream, count, 4))
        return false;
    members.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto member = std::make_unique<ClanMember>();
        if (!member->Read(stream))
            return false;
        members.push_back(std::move(member));
    }
    return ReadId(stream, value) && ReadIdList(stream, wars) && ReadIdList(stream, unions);
}

void ClanInnerMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
    stream.WriteCompressed(static_cast<uint32_t>(members.size()));
    for (const auto& member : members)
        member->Write(stream);
    WriteId(stream, value);
    WriteIdList(stream, wars);
    WriteIdList(stream, unions);
}

bool ClanMemberAddedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, clanId) && member.Read(stream);
}

void ClanMemberAddedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
    member.Write(stream);
}

bool ClanMemberDeletedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, clanId) && BitStreamReadString(stream, name);
}

void ClanMemberDeletedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
    BitStreamWriteString(stream, name);
}

bool ClanMemberChangedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, clanId) && member.Read(stream);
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
    WriteId(stream, clanId);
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
    return ReadId(stream, clanId) && Clan::ReadIconBytes(stream, icon);
}

void ClanIconMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
    Clan::WriteIcon(stream, icon);
}

bool ClanRelationMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, otherClanId) && stream.Read(relation);
}

void ClanRelationMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, otherClanId);
    stream.Write(relation);
}

bool ClanDeletedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadId(stream, clanId);
}

void ClanDeletedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteId(stream, clanId);
}
