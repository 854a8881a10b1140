#pragma once

#include <cstdint>
#include <string>

namespace netkit {

// An IPv4 address and UDP port of a system the peer talks to.
struct SystemAddress {
    // The address in network byte order, as the socket layer keeps it.
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    // "a.b.c.d:port", or without the port.
    std::string ToString(bool writePort = true) const;

    friend bool operator==(const SystemAddress&, const SystemAddress&) = default;
};

// No system: as a send target with broadcast, every connected system.
inline constexpr SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

} // namespace netkit
