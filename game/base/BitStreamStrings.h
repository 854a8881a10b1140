#pragma once

#include <cstdint>
#include <string>

namespace netkit {
class BitStream;
}

// The protocol's string field: a compressed unsigned 32-bit length n, then,
// only when n is not 0, the stream padded to a byte boundary and n bytes.

// The longest text a read keeps; the bytes of a longer one stay unread.
constexpr uint32_t kMaxStringField = 8192;

// A length of 0x80000000 or more reads as 0. The text ends at the first
// zero byte. A length that runs past the end of the stream gives the empty
// text and leaves the stream at its end, so that later reads fail; false then
// and when the length itself cannot be read.
bool BitStreamReadString(netkit::BitStream& stream, std::string& text);
void BitStreamWriteString(netkit::BitStream& stream, const std::string& text);
// The text's length without its terminator; null writes the empty text.
void BitStreamWriteCString(netkit::BitStream& stream, const char* text);
