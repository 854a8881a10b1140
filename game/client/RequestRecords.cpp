#include "game/client/RequestRecords.h"

#include "game/client/BitStreamStrings.h"

#include "netkit/BitStream.h"

bool ChatRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!BitStreamReadString(stream, text) || !stream.ReadCompressed(channel) || !stream.Read(speaks))
        return false;
    return !speaks || stream.ReadCompressed(unitId);
}

void ChatRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    BitStreamWriteCString(stream, text.c_str());
    stream.WriteCompressed(channel);
    stream.Write(speaks);
    if (speaks)
        stream.WriteCompressed(unitId);
}

template <uint8_t Id>
bool ContainerRequest<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(containerId) && stream.Read(flag);
}

template <uint8_t Id>
void ContainerRequest<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(containerId);
    stream.Write(flag);
}

template struct ContainerRequest<kMsgAttachContainer>;
template struct ContainerRequest<kMsgDetachContainer>;

bool DropItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(amount);
}

void DropItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(amount);
}

bool UseItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(itemId);
}

void UseItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
}

void RespawnRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
}

bool ReplaceItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t wireIndex = 0;
    if (!stream.ReadCompressed(containerId) || !stream.ReadBits(&kind, 4) || !stream.ReadCompressed(wireIndex))
        return false;
    index = static_cast<int32_t>(wireIndex - 1u);
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(amount);
}

void ReplaceItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(containerId);
    const uint8_t bits = kind & 0xF;
    stream.WriteBits(&bits, 4);
    stream.WriteCompressed(static_cast<uint32_t>(index) + 1u);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(amount);
}

bool SetClanIconRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t count = 0;
    if (!stream.Read(count) || count > kMaxBytes)
        return false;
    std::vector<uint8_t> bytes(count);
    if (count != 0 && !stream.Read(reinterpret_cast<char*>(bytes.data()), count))
        return false;
    icon = std::move(bytes);
    return true;
}

void SetClanIconRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(static_cast<uint32_t>(icon.size()));
    if (!icon.empty())
        stream.Write(reinterpret_cast<const char*>(icon.data()), static_cast<uint32_t>(icon.size()));
}

void ClanRelationListRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
}
