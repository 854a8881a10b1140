#pragma once

#include <cstdint>
#include <string>

namespace netkit {

// The traffic of one connection since it was made.
struct Statistics {
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    // Message bytes, without the transport's own.
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    // Milliseconds; the last round trip and the smoothed one.
    uint32_t lastPing = 0;
    uint32_t averagePing = 0;
    uint32_t pingVariance = 0;
    // Mean loss of reliable datagrams, in units of 1/65536.
    uint32_t packetLoss = 0;
    // Reliable bytes sent and not yet acknowledged.
    uint32_t bytesInFlight = 0;
    uint32_t connectionTimeMs = 0;
};

// One "name: value" line per figure. Level 0 gives the message counts, 1 adds
// bytes, pings and loss, 2 and above everything.
std::string StatisticsToString(const Statistics& statistics, int verbosityLevel);

} // namespace netkit
