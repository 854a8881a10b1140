/*
 * Reads the protocol's length-prefixed string field from a bit stream and checks that the bytes
 * are present before reading them.
 */
#include "game/model/StreamText.h"

#include "netkit/BitStream.h"

#include <cstring>

namespace {

constexpr uint32_t kNegativeLength = 0x80000000u;
constexpr uint32_t kMaxTextBytes = 8192;

} // namespace

bool ReadStreamText(netkit::BitStream& stream, std::string& text)
{
    text.clear();
    uint32_t length = 0;
    if (!stream.ReadCompressed(length))
        return false;
    // A negative length read as unsigned, such as 0xFFFFFFFF, gives the empty text and succeeds.
    if (length == 0 || length >= kNegativeLength)
        return true;
    // A length of 10000 takes 8192 bytes, and the other 1808 stay in the stream.
    const uint32_t taken = length < kMaxTextBytes ? length : kMaxTextBytes;
    // Nothing is reserved for bytes the message does not hold.
    const uint64_t aligned = (static_cast<uint64_t>(stream.GetReadOffset()) + 7) & ~7ull;
    const uint64_t used = stream.GetNumberOfBitsUsed();
    // For example, read offset 13 aligns to 16, so 5 bytes need bits up to 56, and a stream with
    // 50 used bits fails.
    if (aligned + static_cast<uint64_t>(taken) * 8 > used) {
        stream.SetReadOffset(static_cast<uint32_t>(used));
        return false;
    }
    text.resize(taken);
    stream.ReadAlignedBytes(reinterpret_cast<uint8_t*>(text.data()), taken);
    // Cuts the text at its first zero byte, so "ab\0c" becomes "ab".
    text.resize(strnlen(text.data(), taken));
    return true;
}
