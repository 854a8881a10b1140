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

bool UpgradeItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(value) && stream.ReadCompressed(secondItemId);
}

void UpgradeItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(value);
    stream.WriteCompressed(secondItemId);
}

bool RequireUpgradeRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(value);
}

void RequireUpgradeRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(value);
}

template <uint8_t Id>
bool ValueRequest<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(value);
}

template <uint8_t Id>
void ValueRequest<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(value);
}

template struct ValueRequest<kMsgUpgradeRobot>;
template struct ValueRequest<kMsgRequestRobotUpgrade>;
