/*
 * Reads and writes length-prefixed strings on a netkit::BitStream: a compressed length, then, for
 * a non-empty text, byte-aligned raw bytes. Reads clamp the length, check it against the bits left
 * before allocating anything, and trim the text at its first zero byte.
 */
#include "game/base/BitStreamStrings.h"

#include "netkit/BitStream.h"

#include <cstring>

namespace {

constexpr uint32_t kNegativeLength = 0x80000000u;

void WriteBytes(netkit::BitStream& stream, const char* bytes, uint32_t length)
{
    stream.WriteCompressed(length);
    // A zero length writes nothing more, which matches the read's early return, so an empty text
    // costs only the compressed length.
    if (length != 0)
        stream.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(bytes), length);
}

} // namespace

bool BitStreamReadString(netkit::BitStream& stream, std::string& text)
{
    text.clear();
    uint32_t length = 0;
    if (!stream.ReadCompressed(length))
        return false;
    if (length >= kNegativeLength)
        length = 0;
    if (length > kMaxStringField)
        length = kMaxStringField;
    if (length == 0)
        return true;
    // Nothing is reserved for bytes the message does not hold.
    const uint64_t aligned = (static_cast<uint64_t>(stream.GetReadOffset()) + 7) & ~7ull;
    const uint64_t used = stream.GetNumberOfBitsUsed();
    // Example: a read offset of 13 aligns to 16, and a length of 4 then needs 16 + 32 = 48 bits in
    // use; the 64-bit sums cannot overflow for any 32-bit offset and clamped length.
    if (aligned + static_cast<uint64_t>(length) * 8 > used) {
        stream.SetReadOffset(static_cast<uint32_t>(used));
        return false;
    }
    text.resize(length);
    stream.ReadAlignedBytes(reinterpret_cast<uint8_t*>(text.data()), length);
    text.resize(strnlen(text.data(), length));
    return true;
}

void BitStreamWriteString(netkit::BitStream& stream, const std::string& text)
{
    WriteBytes(stream, text.data(), static_cast<uint32_t>(text.size()));
}

void BitStreamWriteCString(netkit::BitStream& stream, const char* text)
{
    WriteBytes(stream, text, text ? static_cast<uint32_t>(std::strlen(text)) : 0u);
}
