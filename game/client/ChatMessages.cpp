/*
 * Reads and writes the bit-stream bodies of the chat, script question, item replacement, party
 * position, trade, teleport and upgrade messages. Each Read starts after the message id, resets
 * the message and reads its fields in wire order. Read answers false at the first field the stream
 * cannot supply and keeps the fields already read, which the handlers use for short bodies. Each
 * Write puts the id first and then the fields. The upgrade and research messages share one
 * requirements layout through ReadRequirements and WriteRequirements.
 */
#include "game/client/ChatMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageFields.h"

#include "netkit/BitStream.h"

#include <algorithm>

namespace {

// The fewest bits of a string field (its length).
constexpr uint64_t kMinStringBits = 1;

bool ReadCompressed8(netkit::BitStream& stream, int32_t& value)
{
    uint8_t bits = 0;
    if (!stream.ReadCompressed(bits))
        return false;
    // A compressed byte, so the value is always 0 to 255.
    value = bits;
    return true;
}

// The part 140 and 126 share after the location: the last value, the byte,
// the two 16-bit values and the two lists.
bool ReadRequirements(netkit::BitStream& stream, UpgradeRequirements& requirements)
{
    // The && chain stops at the first failure; the fields read before it keep their values.
    return stream.ReadCompressed(requirements.lastValue) && stream.Read(requirements.byteValue)
           && stream.ReadCompressed(requirements.firstValue) && stream.ReadCompressed(requirements.secondValue)
           && ReadPairList(stream, requirements.firstList) && ReadPairList(stream, requirements.secondList);
}

void WriteRequirements(netkit::BitStream& stream, const UpgradeRequirements& requirements)
{
    stream.WriteCompressed(requirements.lastValue);
    stream.Write(requirements.byteValue);
    stream.WriteCompressed(requirements.firstValue);
    stream.WriteCompressed(requirements.secondValue);
    WritePairList(stream, requirements.firstList);
    WritePairList(stream, requirements.secondList);
}

} // namespace


template <uint8_t Id>
void EmptyMessage<Id>::Write(netkit::BitStream& stream) const
{
    // These messages carry their id alone; the explicit instantiations below build the three ids
    // in this file.
    stream.Write(kId);
}

template struct EmptyMessage<111>;
template struct EmptyMessage<112>;
template struct EmptyMessage<128>;

bool ChatLineMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    uint8_t kind = 0;
    // Sender, kind and channel come first for every kind; the kind is a plain byte.
    if (!stream.ReadCompressed(senderId) || !stream.Read(kind) || !stream.ReadCompressed(line.channel))
        return false;
    // The kind is stored before the switch, so an unknown kind is kept and reads as complete with
    // no body.
    line.kind = kind;
    switch (kind) {
    case ChatMessage::kLine:
        return BitStreamReadString(stream, line.text);
    case ChatMessage::kSystem: {
        uint8_t code = 0;
        uint8_t byte = 0;
        if (!stream.Read(code) || !stream.Read(byte))
            return false;
        line.systemCode = code;
        line.systemByte = byte;
        // A system line goes on with two values and a text after its code and byte.
        return stream.Read(line.systemA) && stream.Read(line.systemB) && BitStreamReadString(stream, line.systemText);
    }
    case ChatMessage::kPrivate: {
        uint8_t flag = 0;
        // A private line carries its text, the partner and a flag byte.
        if (!BitStreamReadString(stream, line.privateText) || !BitStreamReadString(stream, line.privatePartner)
            || !stream.Read(flag))
            return false;
        line.privateFlag = flag;
        return true;
    }
    default:
        return true;
    }
}

void ChatLineMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(senderId);
    stream.Write(static_cast<uint8_t>(line.kind));
    stream.WriteCompressed(line.channel);
    switch (line.kind) {
    case ChatMessage::kLine:
        BitStreamWriteString(stream, line.text);
        break;
    case ChatMessage::kSystem:
        stream.Write(static_cast<uint8_t>(line.systemCode));
        stream.Write(static_cast<uint8_t>(line.systemByte));
        stream.Write(line.systemA);
        stream.Write(line.systemB);
        BitStreamWriteString(stream, line.systemText);
        break;
    case ChatMessage::kPrivate:
        BitStreamWriteString(stream, line.privateText);
        BitStreamWriteString(stream, line.privatePartner);
        stream.Write(static_cast<uint8_t>(line.privateFlag));
        break;
    default:
        break;
    }
}

bool ScriptQuestionMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.Read(question) && stream.Read(scriptId) && BitStreamReadString(stream, text)
           && BitStreamReadString(stream, title) && ReadCompressedSigned(stream, valueA) && ReadCompressedSigned(stream, valueB);
}

void ScriptQuestionMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(question);
    stream.Write(scriptId);
    BitStreamWriteString(stream, text);
    BitStreamWriteString(stream, title);
    stream.WriteCompressed(static_cast<uint32_t>(valueA));
    stream.WriteCompressed(static_cast<uint32_t>(valueB));
}

bool ReplaceItemResultMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.Read(code);
}

void ReplaceItemResultMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(code);
}

bool PartyPositionsMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // Every entry holds at least its announcing bit and its two plain
    // coordinates: no more than the body can hold is reserved, whatever the
    // count says.
    constexpr uint64_t kMinEntryBits = 1 + 64;
    uint32_t count = 0;
    if (!stream.ReadCompressed(count))
        return false;
    // The reservation is capped by the unread bits: a count of 1,000,000 with 650 bits left
    // reserves 10 entries.
    markers.reserve(static_cast<size_t>(std::min<uint64_t>(count, stream.GetNumberOfUnreadBits() / kMinEntryBits)));
    for (uint32_t i = 0; i < count; ++i) {
        PartyMarker marker;
        bool named = false;
        if (!stream.Read(named))
            return false;
        // A named entry carries a name and an icon kind and gets prototype 0. Any other entry
        // carries a prototype id and gets icon kind 1.
        if (named) {
            marker.prototypeId = 0;
            if (!BitStreamReadString(stream, marker.name) || !ReadCompressed8(stream, marker.iconKind))
                return false;
        } else {
            uint16_t prototype = 0;
            if (!stream.ReadCompressed(prototype))
                return false;
            marker.prototypeId = prototype;
            marker.iconKind = 1;
        }
        if (!stream.Read(marker.x) || !stream.Read(marker.y) || !ReadCompressed8(stream, marker.nation))
            return false;
        markers.push_back(std::move(marker));
    }
    // A second part follows, each entry holding both a name and a prototype and getting icon kind
    // 1; Write marks each with a set bit and ends them with a clear one.
    return ReadBitLedList(stream, [&] {
        PartyMarker marker;
        uint16_t prototype = 0;
        if (!BitStreamReadString(stream, marker.name) || !stream.ReadCompressed(prototype)
            || !stream.Read(marker.x) || !stream.Read(marker.y) || !ReadCompressed8(stream, marker.nation))
            return false;
        marker.prototypeId = prototype;
        marker.iconKind = 1;
        markers.push_back(std::move(marker));
        return true;
    });
}

void PartyPositionsMessage::Write(netkit::BitStream& stream) const
{
    // Markers holding both a name and a prototype go to the trailing list. For markers {"A", 0},
    // {"", 7}, {"B", 9}, the count is 2 and "B" is written last, so the wire order can differ from
    // the vector's.
    auto inRun = [](const PartyMarker& marker) { return !marker.name.empty() && marker.prototypeId != 0; };
    stream.Write(kId);
    uint32_t counted = 0;
    for (const PartyMarker& marker : markers)
        counted += inRun(marker) ? 0 : 1;
    stream.WriteCompressed(counted);
    for (const PartyMarker& marker : markers) {
        if (inRun(marker))
            continue;
        // A marker with prototype 0 is written as named, even when its name is empty.
        const bool named = marker.prototypeId == 0;
        stream.Write(named);
        if (named) {
            BitStreamWriteString(stream, marker.name);
            stream.WriteCompressed(static_cast<uint8_t>(marker.iconKind));
        } else {
            stream.WriteCompressed(static_cast<uint16_t>(marker.prototypeId));
        }
        stream.Write(marker.x);
        stream.Write(marker.y);
        stream.WriteCompressed(static_cast<uint8_t>(marker.nation));
    }
    for (const PartyMarker& marker : markers) {
        if (!inRun(marker))
            continue;
        stream.Write(true);
        BitStreamWriteString(stream, marker.name);
        stream.WriteCompressed(static_cast<uint16_t>(marker.prototypeId));
        stream.Write(marker.x);
        stream.Write(marker.y);
        stream.WriteCompressed(static_cast<uint8_t>(marker.nation));
    }
    // The clear bit that ends the trailing list.
    stream.Write(false);
}

bool TradeAttachedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // Both ids, then a signed trade kind.
    return stream.ReadCompressed(firstId) && stream.ReadCompressed(secondId) && ReadCompressedSigned(stream, tradeKind);
}

void TradeAttachedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(firstId);
    stream.WriteCompressed(secondId);
    stream.WriteCompressed(static_cast<uint32_t>(tradeKind));
}

bool TeleportLocationsMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // The count is one byte, so at most 255 entries follow.
    uint8_t count = 0;
    if (!stream.Read(count))
        return false;
    // A count beyond the body keeps the whole entries before the end.
    if (CountFits(stream, count, kMinStringBits + 96))
        destinations.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        TeleportDestination destination;
        // Each entry is a name, a destination id and two prices; a short entry ends the read and
        // is not added.
        if (!BitStreamReadString(stream, destination.name) || !stream.Read(destination.destinationId)
            || !stream.Read(destination.price) || !stream.Read(destination.secondPrice))
            return false;
        destinations.push_back(std::move(destination));
    }
    return true;
}

void TeleportLocationsMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    // The count field is one byte, so destinations past the 255th are not written.
    const size_t count = destinations.size() < 255 ? destinations.size() : 255;
    stream.Write(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        BitStreamWriteString(stream, destinations[i].name);
        stream.Write(destinations[i].destinationId);
        stream.Write(destinations[i].price);
        stream.Write(destinations[i].secondPrice);
    }
}

bool RobotUpgradeDataMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return ReadRequirements(stream, requirements);
}

void RobotUpgradeDataMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    WriteRequirements(stream, requirements);
}

bool LocResearchMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // The location id comes before the requirements that RobotUpgradeDataMessage sends alone.
    return stream.ReadCompressed(locationId) && ReadRequirements(stream, requirements);
}

void LocResearchMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(locationId);
    WriteRequirements(stream, requirements);
}
