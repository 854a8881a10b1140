/*
 * Reads and writes an entity's place in a network bit stream, and finds free entries in handle
 * lists. Read takes a held bit and, for a held place, the container id, a 4-bit kind, an optional
 * extra value and the slot index sent as slot + 1. Write emits the same form and hands the slot to
 * WriteItemPlaceIndex, so both sides agree on the + 1 shift.
 */
#include "game/model/ItemPlace.h"

#include "netkit/BitStream.h"

bool ItemPlace::Read(netkit::BitStream& stream)
{
    bool held = false;
    if (!stream.Read(held))
        return false;
    if (!held) {
        kind = kContents;
        slot = kAnySlot;
        container = 0;
        return true;
    }
    uint32_t id = 0;
    if (!stream.ReadCompressed(id))
        return false;
    container = id;
    uint8_t placeKind = 0;
    if (!stream.ReadBits(&placeKind, 4))
        return false;
    kind = placeKind;
    bool hasExtra = false;
    if (!stream.Read(hasExtra))
        return false;
    if (hasExtra) {
        uint32_t value = 0;
        if (!stream.ReadCompressed(value))
            return false;
        extra = static_cast<int32_t>(value);
    }
    uint32_t index = 0;
    if (!stream.ReadCompressed(index))
        return false;
    // The unsigned subtraction wraps on purpose: a received 0 becomes slot -1 (kAnySlot), and 5
    // becomes slot 4.
    slot = static_cast<int32_t>(index - 1u);
    return true;
}

void ItemPlace::Write(netkit::BitStream& stream) const
{
    stream.Write(InContainer());
    if (!InContainer())
        return;
    stream.WriteCompressed(container);
    // Only the low four bits fit the field that Read takes, so a kind above 15 arrives as its low
    // four bits.
    const uint8_t placeKind = static_cast<uint8_t>(kind & 0xF);
    stream.WriteBits(&placeKind, 4);
    // An extra of 0 is not sent, and the reader then keeps whatever extra it already held.
    stream.Write(extra != 0);
    if (extra != 0)
        stream.WriteCompressed(static_cast<uint32_t>(extra));
    WriteItemPlaceIndex(stream, slot);
}

void WriteItemPlaceIndex(netkit::BitStream& stream, int32_t slot)
{
    stream.WriteCompressed(static_cast<uint32_t>(slot) + 1u);
}

int32_t FindFreeHandleSlot(std::vector<uint32_t>& list)
{
    // For {5, 0, 7} this returns 1; for {5, 7} the list grows to {5, 7, 0} and 2 is returned.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == 0)
            return static_cast<int32_t>(i);
    }
    list.push_back(0);
    return static_cast<int32_t>(list.size() - 1);
}
