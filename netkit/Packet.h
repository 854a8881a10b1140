#pragma once

#include "netkit/SystemAddress.h"

#include <cstdint>

namespace netkit {

// A received message or a notice of the peer. Owned by the peer: hand it back
// with DeallocatePacket (or PushBackPacket) of the peer that returned it.
struct Packet {
    // The remote system it came from or is about.
    SystemAddress systemAddress;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

} // namespace netkit
