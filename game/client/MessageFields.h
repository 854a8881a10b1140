#pragma once

#include "netkit/BitStream.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Field helpers the message records share.

// A signed 32-bit value sent as a compressed unsigned one.
inline bool ReadCompressedSigned(netkit::BitStream& stream, int32_t& value)
{
    uint32_t bits = 0;
    if (!stream.ReadCompressed(bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

inline void WriteCompressedSigned(netkit::BitStream& stream, int32_t value)
{
    stream.WriteCompressed(static_cast<uint32_t>(value));
}

// Whether count entries of at least minimumBits each can still be in the
// stream: the bound of every count read from a message, checked before
// anything is allocated for the entries.
inline bool CountFits(const netkit::BitStream& stream, uint64_t count, uint64_t minimumBits)
{
    return count * minimumBits <= stream.GetNumberOfUnreadBits();
}

// The entries of a signed count read before (zero or less: none), each by
// readOne into a new element; the list keeps the entries read whole and ends
// at the first that fails. Room is reserved only for the entries of at least
// minimumBits each that the stream can still hold. False when one failed.
template <typename Entry, typename ReadOne>
bool ReadCountedEntries(netkit::BitStream& stream, int32_t count, uint64_t minimumBits, std::vector<Entry>& entries,
                        ReadOne readOne)
{
    if (count <= 0)
        return true;
    const uint64_t fits = stream.GetNumberOfUnreadBits() / minimumBits;
    entries.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), fits)));
    for (int32_t i = 0; i < count; ++i) {
        Entry entry{};
        if (!readOne(entry))
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// A count (compressed 32-bit) and that many pairs of a plain and a
// compressed 32-bit value; the list is emptied first and keeps the pairs
// read whole. Reading stops at the end of the message, whatever the count
// says, so a huge count allocates nothing; false when the message ends
// before the count's pairs.
inline bool ReadPairList(netkit::BitStream& stream, std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    pairs.clear();
    uint32_t count = 0;
    if (!stream.ReadCompressed(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::pair<int32_t, int32_t> pair;
        if (!stream.Read(pair.first) || !ReadCompressedSigned(stream, pair.second))
            return false;
        pairs.push_back(pair);
    }
    return true;
}

inline void WritePairList(netkit::BitStream& stream, const std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    stream.WriteCompressed(static_cast<uint32_t>(pairs.size()));
    for (const auto& [first, second] : pairs) {
        stream.Write(first);
        WriteCompressedSigned(stream, second);
    }
}

// A list whose every entry is led by a set bit and which ends with a clear
// one: readOne reads one entry's fields and answers false on a failed read.
// False when a bit or an entry cannot be read.
template <typename ReadOne>
bool ReadBitLedList(netkit::BitStream& stream, ReadOne readOne)
{
    for (;;) {
        bool more = false;
        if (!stream.Read(more))
            return false;
        if (!more)
            return true;
        if (!readOne())
            return false;
    }
}
