#pragma once

#include <string>

namespace netkit {
class BitStream;
}

// The protocol's string field: a compressed 32-bit length (one of 0x80000000
// or more counts as 0), then, aligned to a byte, that many bytes of which at
// most 8,192 are taken (the rest stay unread); the text ends at its first
// zero byte. A length of 0 reads nothing more and does not align. Bytes that
// run past the message give the empty text and leave the stream at its end,
// so later reads fail. False when the length or the bytes were missing.
bool ReadStreamText(netkit::BitStream& stream, std::string& text);
