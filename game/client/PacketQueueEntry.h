#pragma once

#include "netkit/BitStream.h"

#include <cstdint>

// A received message waiting in the client's receive queue for dispatch.
struct PacketQueueEntry {
    // Copies the message's bytes.
    PacketQueueEntry(const uint8_t* data, uint32_t length)
        : stream(data, length)
    {
    }

    // The entry as new, for another message.
    void Assign(const uint8_t* data, uint32_t length)
    {
        stream.Assign(data, length);
        attempts = 0;
        scratch = 0;
        addressedId = 0;
        retainedSince = 0;
    }

    // Ahead of the stream, so that what a pass reads and writes of a small
    // entry (these, the stream's offsets and the message's first bytes)
    // lies in its first cache line.
    // Incremented before each dispatch attempt: a handler sees 1 on the first.
    int32_t attempts = 0;
    // The server id the message addresses (AddressedEntityId), as the
    // dispatch pass read it before the handlers ran; 0 for none or unread.
    uint32_t addressedId = 0;
    // Kept by a handler between attempts (the entity it resolved on the first).
    intptr_t scratch = 0;
    // The game clock when its first attempt left it waiting.
    int32_t retainedSince = 0;
    netkit::BitStream stream;
};
