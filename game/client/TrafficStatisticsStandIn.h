#pragma once

#include <cstdint>

// Counters of the messages and bits received and sent, by id. The traffic
// statistics replace this file; here only the counts are kept.
class TrafficStatistics {
public:
    void CountReceived(uint8_t id, uint32_t bits)
    {
        ++received[id];
        receivedBits[id] += bits;
    }
    void CountSent(uint8_t id, uint32_t bits)
    {
        ++sent[id];
        sentBits[id] += bits;
    }
    // Writes the report; called by the client's destructor.
    void Report() {}

    uint32_t received[256] = {};
    uint32_t receivedBits[256] = {};
    uint32_t sent[256] = {};
    uint32_t sentBits[256] = {};
};
