#pragma once

#include "game/client/RequestSenders.h"

#include "netkit/BitStream.h"

#include <cstdint>
#include <vector>

namespace game::testing {

// The requests the senders build while it lives, whole, in order.
class SentRequests {
public:
    SentRequests()
    {
        SetRequestTap([this](const netkit::BitStream& stream) {
            messages.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        });
    }
    ~SentRequests() { SetRequestTap(nullptr); }
    SentRequests(const SentRequests&) = delete;
    SentRequests& operator=(const SentRequests&) = delete;

    // The message's body after its id byte, ready to read.
    static netkit::BitStream Body(const std::vector<uint8_t>& message)
    {
        netkit::BitStream stream(message.data(), static_cast<uint32_t>(message.size()));
        stream.SetReadOffset(8);
        return stream;
    }

    std::vector<std::vector<uint8_t>> messages;
};

} // namespace game::testing
