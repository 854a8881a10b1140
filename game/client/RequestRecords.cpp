/*
 * Encodes and decodes the player's request records over the kit's BitStream. Each Write puts the
 * id byte first and then the fields in a fixed order, and the matching Read takes the same fields
 * in the same order, starting just after the id. A Read stops with false at the first failed read,
 * and the fields read before that keep their values. Counts read from the wire are checked against
 * a limit or against the unread bits before any allocation. Shared helpers carry the
 * optional-teleport, quest-id and points encodings, and the templates are instantiated here for
 * the ids that use them.
 */
#include "game/client/RequestRecords.h"

#include "game/base/BitStreamStrings.h"

#include "netkit/BitStream.h"

bool ChatRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!BitStreamReadString(stream, text) || !stream.ReadCompressed(channel) || !stream.Read(speaks))
        return false;
    // The unit id is present only when speaks is set, so a line with no speaker ends after the
    // flag, leaving unitId at 0.
    return !speaks || stream.ReadCompressed(unitId);
}

void ChatRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    BitStreamWriteCString(stream, text.c_str());
    stream.WriteCompressed(channel);
    stream.Write(speaks);
    // This mirrors Read: the unit id goes out only after a set flag.
    if (speaks)
        stream.WriteCompressed(unitId);
}

template <uint8_t Id>
bool ContainerRequest<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the container id, compressed, then the one-bit flag.
    return stream.ReadCompressed(containerId) && stream.Read(flag);
}

template <uint8_t Id>
void ContainerRequest<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(containerId);
    stream.Write(flag);
}

// The template members are defined only in this file. Without these instantiations, other files
// using AttachContainerRequest or DetachContainerRequest would fail to link.
template struct ContainerRequest<kMsgAttachContainer>;
template struct ContainerRequest<kMsgDetachContainer>;

bool DropItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the item id, then the amount, both compressed and in the same order Write uses.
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
    // A respawn has no body; the id byte is the whole message.
    stream.Write(kId);
}

bool ReplaceItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // The wire index is unsigned, and its shift back to the signed index follows.
    uint32_t wireIndex = 0;
    if (!stream.ReadCompressed(containerId) || !stream.ReadBits(&kind, 4) || !stream.ReadCompressed(wireIndex))
        return false;
    // Unsigned subtraction wraps, so wire 0 gives 0xFFFFFFFF, which the cast turns into -1 (any
    // free position). Wire 4 gives index 3.
    index = static_cast<int32_t>(wireIndex - 1u);
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(amount);
}

void ReplaceItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(containerId);
    // Only four bits are sent, so kind 0x13 goes out as 3.
    const uint8_t bits = kind & 0xF;
    stream.WriteBits(&bits, 4);
    // Index -1 wraps to wire 0 and index 3 becomes 4, which keeps the compressed value small.
    stream.WriteCompressed(static_cast<uint32_t>(index) + 1u);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(amount);
}

bool RepairRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t count = 0;
    // Every id takes at least one bit: a count beyond the rest is a lie.
    if (!stream.ReadCompressed(mode) || !stream.ReadCompressed(count) || count > stream.GetNumberOfUnreadBits())
        return false;
    // Resizing only after the count check bounds the allocation by the stream: with 40 unread
    // bits, at most 40 ids.
    ids.resize(count);
    for (uint32_t& id : ids) {
        if (!stream.ReadCompressed(id))
            return false;
    }
    return true;
}

void RepairRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(mode);
    // The size goes out as a 32-bit value to match the uint32_t count that Read expects.
    stream.WriteCompressed(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids)
        stream.WriteCompressed(id);
}

bool UpgradeItemRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the item, the value and the helping item, all compressed and in Write's order.
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(value) && stream.ReadCompressed(secondItemId);
}

void UpgradeItemRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(value);
    stream.WriteCompressed(secondItemId);
}

template <uint8_t Id>
bool ValueRequest<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    // Each instantiated id carries just this single compressed value.
    return stream.ReadCompressed(value);
}

template <uint8_t Id>
void ValueRequest<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(value);
}

// These instantiations are needed for the same reason as ContainerRequest's: the member
// definitions exist only in this file.
template struct ValueRequest<kMsgCraft>;
template struct ValueRequest<kMsgCraftComponentList>;
template struct ValueRequest<kMsgUpgradeRobot>;
template struct ValueRequest<kMsgRequestRobotUpgrade>;

void GameEnterRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
}

bool InsureRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // The level travels as 8 raw bits, not compressed, so every level costs a full byte.
    return stream.ReadBits(&level, 8);
}

void InsureRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteBits(&level, 8);
}

bool ScriptAnswerRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the script id as plain 32 bits, then two compressed values, then one bit for the
    // answer.
    return stream.Read(scriptId) && stream.ReadCompressed(valueA) && stream.ReadCompressed(valueB) && stream.Read(yes);
}

void ScriptAnswerRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(scriptId);
    stream.WriteCompressed(valueA);
    stream.WriteCompressed(valueB);
    stream.Write(yes);
}

bool ConvertJetsRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the amount, compressed.
    return stream.ReadCompressed(amount);
}

void ConvertJetsRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(amount);
}

namespace {

bool ReadOptionalTeleport(netkit::BitStream& stream, bool& hasTeleport, uint32_t& teleportId)
{
    // Short-circuiting reads the id only after a set bit, so without a teleport the id keeps the 0
    // its caller reset it to.
    return stream.Read(hasTeleport) && (!hasTeleport || stream.ReadCompressed(teleportId));
}

void WriteOptionalTeleport(netkit::BitStream& stream, bool hasTeleport, uint32_t teleportId)
{
    stream.Write(hasTeleport);
    // This mirrors the reader: the id follows only a set bit.
    if (hasTeleport)
        stream.WriteCompressed(teleportId);
}

} // namespace

bool GetTeleportLocationsRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadOptionalTeleport(stream, hasTeleport, teleportId);
}

void GetTeleportLocationsRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteOptionalTeleport(stream, hasTeleport, teleportId);
}

bool TeleportToLocationRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the destination as plain 32 bits, ahead of the optional teleport.
    return stream.Read(destinationId) && ReadOptionalTeleport(stream, hasTeleport, teleportId);
}

void TeleportToLocationRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(destinationId);
    WriteOptionalTeleport(stream, hasTeleport, teleportId);
}

bool MoneyTradeRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the compressed amount, then the currency bit.
    return stream.ReadCompressed(amount) && stream.Read(secondCurrency);
}

void MoneyTradeRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(amount);
    stream.Write(secondCurrency);
}

bool OfferRobotTradeRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the robot id, compressed; 0 travels like any other value.
    return stream.ReadCompressed(robotId);
}

void OfferRobotTradeRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(robotId);
}

namespace {

bool ReadQuestId(netkit::BitStream& stream, uint32_t& questId)
{
    // The quest Reads do not reset their record, so the helper zeroes questId itself; it is their
    // only field.
    questId = 0;
    return stream.ReadCompressed(questId);
}

// The id byte is a parameter so that the three quest records share one writer.
void WriteQuestId(netkit::BitStream& stream, uint8_t id, uint32_t questId)
{
    stream.Write(id);
    stream.WriteCompressed(questId);
}

} // namespace

bool GetQuestRequest::Read(netkit::BitStream& stream)
{
    return ReadQuestId(stream, questId);
}

void GetQuestRequest::Write(netkit::BitStream& stream) const
{
    WriteQuestId(stream, kId, questId);
}

bool CancelQuestRequest::Read(netkit::BitStream& stream)
{
    return ReadQuestId(stream, questId);
}

void CancelQuestRequest::Write(netkit::BitStream& stream) const
{
    WriteQuestId(stream, kId, questId);
}

void GetQuestListRequest::Write(netkit::BitStream& stream) const
{
    // The id byte is the whole message.
    stream.Write(kId);
}

bool DescUpdateRequest::Read(netkit::BitStream& stream)
{
    return ReadQuestId(stream, questId);
}

void DescUpdateRequest::Write(netkit::BitStream& stream) const
{
    WriteQuestId(stream, kId, questId);
}

bool PollOpRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Operation and first are common to every kind. An unknown operation then returns false, with
    // these two already read.
    if (!stream.Read(operation) || !stream.ReadCompressed(first))
        return false;
    // Kind 0 ends after first; kind 1 adds second; kind 2 adds second and the flag; kind 3 adds
    // the text and the flag.
    switch (operation) {
    case kList:
        return true;
    case kDetails:
        return stream.ReadCompressed(second);
    case kVoteById:
        return stream.ReadCompressed(second) && stream.Read(flag);
    case kVoteByText:
        return BitStreamReadString(stream, text) && stream.Read(flag);
    default:
        return false;
    }
}

void PollOpRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(operation);
    stream.WriteCompressed(first);
    // The same choice is made per operation: kVoteByText writes operation, first, text and flag,
    // while kDetails writes operation, first and second.
    if (operation == kDetails || operation == kVoteById)
        stream.WriteCompressed(second);
    if (operation == kVoteByText)
        BitStreamWriteString(stream, text);
    if (operation == kVoteById || operation == kVoteByText)
        stream.Write(flag);
}

bool RequireUpgradeRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Reads the item id, then the value, both compressed.
    return stream.ReadCompressed(itemId) && stream.ReadCompressed(value);
}

void RequireUpgradeRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    stream.WriteCompressed(value);
}

bool SetClanIconRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t count = 0;
    // The plain count is checked before any allocation: 2048 is accepted and 2049 refused.
    if (!stream.Read(count) || count > kMaxBytes)
        return false;
    // The bytes go into a local first, and icon receives them only after a full read, so a short
    // read leaves icon empty.
    std::vector<uint8_t> bytes(count);
    // A count of 0 skips the byte read, so an empty icon is valid.
    if (count != 0 && !stream.Read(reinterpret_cast<char*>(bytes.data()), count))
        return false;
    icon = std::move(bytes);
    return true;
}

void SetClanIconRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(static_cast<uint32_t>(icon.size()));
    // An empty icon is written as just its zero count.
    if (!icon.empty())
        stream.Write(reinterpret_cast<const char*>(icon.data()), static_cast<uint32_t>(icon.size()));
}

void ClanRelationListRequest::Write(netkit::BitStream& stream) const
{
    // The request carries no body.
    stream.Write(kId);
}

void PositionInPartyRequest::Write(netkit::BitStream& stream) const
{
    // The request carries no body.
    stream.Write(kId);
}

bool RobotColoursRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    uint16_t count = 0;
    // Each of a slot's nine fields takes a bit at least: a count beyond the
    // rest is a lie.
    if (!stream.ReadCompressed(count) || count > stream.GetNumberOfUnreadBits() / 9)
        return false;
    // The check in front caps the allocation: with 90 unread bits, at most 10 slots.
    slots.resize(count);
    for (Slot& slot : slots) {
        uint16_t x = 0;
        uint16_t y = 0;
        if (!stream.ReadCompressed(slot.stencil) || !stream.ReadCompressed(slot.red)
            || !stream.ReadCompressed(slot.green) || !stream.ReadCompressed(slot.blue) || !stream.ReadCompressed(x)
            || !stream.ReadCompressed(y) || !stream.ReadCompressed(slot.turns) || !stream.ReadCompressed(slot.size)
            || !stream.ReadCompressed(slot.item))
            return false;
        // The signed coordinates travel as 16-bit patterns: -5 is written as 65531 and cast back
        // here to -5.
        slot.x = static_cast<int16_t>(x);
        slot.y = static_cast<int16_t>(y);
    }
    return true;
}

void RobotColoursRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    // The count goes out as 16 bits to match the uint16_t that Read expects.
    stream.WriteCompressed(static_cast<uint16_t>(slots.size()));
    for (const Slot& slot : slots) {
        stream.WriteCompressed(slot.stencil);
        stream.WriteCompressed(slot.red);
        stream.WriteCompressed(slot.green);
        stream.WriteCompressed(slot.blue);
        stream.WriteCompressed(static_cast<uint16_t>(slot.x));
        stream.WriteCompressed(static_cast<uint16_t>(slot.y));
        stream.WriteCompressed(slot.turns);
        stream.WriteCompressed(slot.size);
        stream.WriteCompressed(slot.item);
    }
}

namespace {

// Bit 15, which is 0x8000.
constexpr uint32_t kPointsValueBit = 1u << 15;
constexpr unsigned kPointsFirstValueBit = 18;
// Bits 18 to 21, which is 0x3C0000.
constexpr uint32_t kPointsValuesMask = 0xFu << kPointsFirstValueBit;

void WritePoints(netkit::BitStream& stream, const PointsRecord& record)
{
    // Mask sets a bit only for a nonzero field, so zero fields are never sent.
    const uint32_t mask = record.Mask();
    stream.Write(mask);
    if (mask & kPointsValueBit)
        stream.WriteBits(&record.value, 8);
    // The values follow in index order, each as plain 16 bits.
    for (unsigned i = 0; i < 4; ++i) {
        if (mask & (1u << (kPointsFirstValueBit + i)))
            stream.Write(record.values[i]);
    }
}

bool ReadPoints(netkit::BitStream& stream, PointsRecord& record)
{
    // The reset makes every field the mask leaves out read back as 0, so a record survives a write
    // and read unchanged.
    record = {};
    uint32_t mask = 0;
    // Any bit outside 0x8000 | 0x3C0000 is refused; for example, a mask with 0x10000 fails.
    if (!stream.Read(mask) || (mask & ~(kPointsValueBit | kPointsValuesMask)) != 0)
        return false;
    // The byte is present only under bit 15, as 8 raw bits.
    if ((mask & kPointsValueBit) && !stream.ReadBits(&record.value, 8))
        return false;
    for (unsigned i = 0; i < 4; ++i) {
        if ((mask & (1u << (kPointsFirstValueBit + i))) && !stream.Read(record.values[i]))
            return false;
    }
    return true;
}

} // namespace

uint32_t PointsRecord::Mask() const
{
    // With value 7 and values[2] = 3, the mask is 0x8000 | 1 << 20, which is 0x108000.
    uint32_t mask = value != 0 ? kPointsValueBit : 0u;
    for (unsigned i = 0; i < 4; ++i) {
        if (values[i] != 0)
            mask |= 1u << (kPointsFirstValueBit + i);
    }
    return mask;
}

bool ApplyParamsRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // Added comes before removed, the same order Write uses.
    return ReadPoints(stream, added) && ReadPoints(stream, removed);
}

void ApplyParamsRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WritePoints(stream, added);
    WritePoints(stream, removed);
}
