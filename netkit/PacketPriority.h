#pragma once

namespace netkit {

// Accepted for every send; all traffic goes reliable and ordered on one
// channel, so neither changes how a message travels.
enum PacketPriority { IMMEDIATE_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY };

enum PacketReliability { UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED };

} // namespace netkit
