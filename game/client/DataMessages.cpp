/*
 * Reads and writes the bodies of four screen data messages on the network kit's bit stream. Each
 * Read first resets the record, then reads field by field and stops at the first failed read, so a
 * false result keeps whatever was read before the failure. Each Write puts the id byte first and
 * then writes the fields in the order Read takes them.
 */
#include "game/client/DataMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageFields.h"

#include "netkit/BitStream.h"

bool LocCraftMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t count = 0;
    if (!stream.Read(design) || !stream.ReadCompressed(money) || !stream.ReadCompressed(money1)
        || !stream.ReadCompressed(count))
        return false;
    // The count is not checked up front; the vector grows one pair at a time and the loop ends at
    // the first failed read.
    for (uint32_t i = 0; i < count; ++i) {
        std::pair<int32_t, uint32_t> pair;
        if (!stream.Read(pair.first) || !stream.ReadCompressed(pair.second))
            return false;
        components.push_back(pair);
    }
    return true;
}

void LocCraftMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(design);
    stream.WriteCompressed(money);
    stream.WriteCompressed(money1);
    stream.WriteCompressed(static_cast<uint32_t>(components.size()));
    for (const auto& [prototype, amount] : components) {
        stream.Write(prototype);
        stream.WriteCompressed(amount);
    }
}

bool ClanPoliticMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    int32_t count = 0;
    if (!ReadCompressedSigned(stream, count) || count < 0)
        return false;
    // An entry holds at least its name's length and its id.
    return ReadCountedEntries(stream, count, 2, clans, [&stream](std::pair<std::string, int32_t>& clan) {
        return BitStreamReadString(stream, clan.first) && ReadCompressedSigned(stream, clan.second);
    });
}

void ClanPoliticMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(static_cast<uint32_t>(clans.size()));
    for (const auto& [name, id] : clans) {
        BitStreamWriteString(stream, name);
        // The signed id is written through an unsigned cast, so a negative id keeps its bit
        // pattern.
        stream.WriteCompressed(static_cast<uint32_t>(id));
    }
}

bool LocQuestsMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // The list has no count and runs until a quest id of 0. An offer with id 0 therefore cannot be
    // carried, and a stream that ends before the terminator makes Read false.
    for (;;) {
        QuestOffer offer;
        if (!stream.ReadCompressed(offer.questId))
            return false;
        if (offer.questId == 0)
            return true;
        if (!BitStreamReadString(stream, offer.title) || !BitStreamReadString(stream, offer.description))
            return false;
        offers.push_back(std::move(offer));
    }
}

void LocQuestsMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    for (const QuestOffer& offer : offers) {
        stream.WriteCompressed(offer.questId);
        BitStreamWriteString(stream, offer.title);
        BitStreamWriteString(stream, offer.description);
    }
    // The terminating 0 that Read stops at.
    stream.WriteCompressed(uint32_t{0});
}

namespace {

bool ReadPollList(netkit::BitStream& stream, std::vector<PollListEntry>& list, uint32_t& token)
{
    // Each entry is pushed only after both of its strings have read, so a cut entry is not kept.
    const bool read = ReadBitLedList(stream, [&] {
        PollListEntry entry;
        if (!BitStreamReadString(stream, entry.title) || !BitStreamReadString(stream, entry.category))
            return false;
        list.push_back(std::move(entry));
        return true;
    });
    // The list token follows the last entry and is read only when the list itself read whole.
    return read && stream.ReadCompressed(token);
}

bool ReadPollDetails(netkit::BitStream& stream, PollDetails& details)
{
    // These reads follow the same order as the fields in Write below, so a new field has to be
    // added at the same position in both.
    if (!BitStreamReadString(stream, details.name) || !BitStreamReadString(stream, details.text)
        || !BitStreamReadString(stream, details.thirdText) || !BitStreamReadString(stream, details.fourthText)
        || !stream.ReadCompressed(details.value) || !stream.Read(details.mode) || !details.integers.Read(stream)
        || !ReadStringVariables(stream, details.strings))
        return false;
    uint32_t count = 0;
    // A variant holds at least its text's length, three values and two bits.
    if (!stream.ReadCompressed(count) || !CountFits(stream, count, 6))
        return false;
    // The count passed CountFits, so the size of this reserve is bounded by the data actually
    // left.
    details.variants.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        PollVariant variant;
        if (!BitStreamReadString(stream, variant.text) || !stream.ReadCompressed(variant.id)
            || !stream.ReadCompressed(variant.firstCount) || !stream.ReadCompressed(variant.secondCount)
            || !stream.Read(variant.firstMark) || !stream.Read(variant.secondMark))
            return false;
        details.variants.push_back(std::move(variant));
    }
    if (!stream.Read(details.ownersFlag))
        return false;
    // Owners follow only when the flag is set. Without it the list stays empty and pollToken comes
    // right after the flag.
    if (details.ownersFlag && !ReadBitLedList(stream, [&] {
            std::string owner;
            if (!BitStreamReadString(stream, owner))
                return false;
            details.owners.push_back(std::move(owner));
            return true;
        }))
        return false;
    return stream.ReadCompressed(details.pollToken);
}

} // namespace

bool PollsMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!stream.Read(kind))
        return false;
    // Kinds 0 and 1 carry bodies; any other kind reads nothing more and still succeeds.
    if (kind == 0)
        return ReadPollList(stream, list, listToken);
    if (kind == 1)
        return ReadPollDetails(stream, details);
    return true;
}

void PollsMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(kind);
    if (kind == 0) {
        for (const PollListEntry& entry : list) {
            // Each entry is led by a true bit, and a false bit ends the list.
            stream.Write(true);
            BitStreamWriteString(stream, entry.title);
            BitStreamWriteString(stream, entry.category);
        }
        stream.Write(false);
        stream.WriteCompressed(listToken);
        return;
    }
    if (kind != 1)
        return;
    BitStreamWriteString(stream, details.name);
    BitStreamWriteString(stream, details.text);
    BitStreamWriteString(stream, details.thirdText);
    BitStreamWriteString(stream, details.fourthText);
    stream.WriteCompressed(details.value);
    stream.Write(details.mode);
    const auto& integers = details.integers.GetValues();
    // A flag bit says whether the integer table follows, then comes its size, then key-value pairs
    // with the values written through an unsigned cast.
    stream.Write(!integers.empty());
    if (!integers.empty()) {
        stream.WriteCompressed(static_cast<uint32_t>(integers.size()));
        for (const auto& [key, value] : integers) {
            stream.WriteCompressed(key);
            stream.WriteCompressed(static_cast<uint32_t>(value));
        }
    }
    stream.WriteCompressed(static_cast<uint32_t>(details.strings.size()));
    for (const auto& [key, text] : details.strings) {
        stream.WriteCompressed(key);
        BitStreamWriteString(stream, text);
    }
    stream.WriteCompressed(static_cast<uint32_t>(details.variants.size()));
    for (const PollVariant& variant : details.variants) {
        BitStreamWriteString(stream, variant.text);
        stream.WriteCompressed(variant.id);
        stream.WriteCompressed(variant.firstCount);
        stream.WriteCompressed(variant.secondCount);
        stream.Write(variant.firstMark);
        stream.Write(variant.secondMark);
    }
    // The owners list has its flag bit and then the same bit-led form as the poll list.
    stream.Write(details.ownersFlag);
    if (details.ownersFlag) {
        for (const std::string& owner : details.owners) {
            stream.Write(true);
            BitStreamWriteString(stream, owner);
        }
        stream.Write(false);
    }
    stream.WriteCompressed(details.pollToken);
}
