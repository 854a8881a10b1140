#pragma once

#include "netkit/SystemAddress.h"

#include <cstdint>

namespace netkit {

// One message or notice passing through a peer, as plug-ins see it.
struct PacketRecord {
    bool sent = false;
    // Made by the peer itself (a connection notice), not carried by the network.
    bool notice = false;
    // Running number of the packets of the connection in this direction.
    uint32_t sequence = 0;
    uint8_t id = 0;
    uint32_t bitLength = 0;
    // Milliseconds since the peer started.
    uint32_t timeMs = 0;
    SystemAddress local;
    SystemAddress remote;
};

// Something attached to a peer that watches its traffic. The peer calls it
// from its network thread, never after Shutdown has returned.
class PluginInterface {
public:
    virtual ~PluginInterface() = default;
    virtual void OnPacket(const PacketRecord& record) = 0;
};

} // namespace netkit
