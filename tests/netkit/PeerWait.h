#pragma once

#include "netkit/PeerInterface.h"
#include "tests/support/TestTime.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// Client-side helpers of the loopback tests: a started client peer and the
// next packet it receives, waited for with a deadline.
namespace netkit::testing {

// The connection password the tests' servers ask for: 17 bytes, as the
// game's.
inline constexpr char kPassword[] = "korvant-test-pass";
inline constexpr int kPasswordLength = sizeof kPassword - 1;
inline constexpr std::chrono::milliseconds kWait{10000};

inline std::unique_ptr<PeerInterface> startClient()
{
    auto peer = std::make_unique<PeerInterface>();
    if (peer->Startup(1, SocketDescriptor()) != STARTED)
        return nullptr;
    return peer;
}

inline ConnectionAttemptResult connectTo(PeerInterface& peer, uint16_t port, const char* password = kPassword,
                                         int passwordLength = kPasswordLength)
{
    return peer.Connect("127.0.0.1", port, password, passwordLength, 0, 12, 500);
}

inline std::optional<std::vector<uint8_t>> nextPacket(PeerInterface& peer,
                                                      std::chrono::milliseconds deadline = kWait)
{
    const auto end = std::chrono::steady_clock::now() + engine::testing::scaled(deadline);
    for (;;) {
        if (Packet* packet = peer.Receive()) {
            std::vector<uint8_t> bytes(packet->data, packet->data + packet->length);
            peer.DeallocatePacket(packet);
            return bytes;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The id of the next packet, 0 when none came in time.
inline uint8_t nextId(PeerInterface& peer, std::chrono::milliseconds deadline = kWait)
{
    const auto bytes = nextPacket(peer, deadline);
    return bytes && !bytes->empty() ? (*bytes)[0] : 0;
}

inline bool waitForWaitingPackets(const PeerInterface& peer, size_t count, std::chrono::milliseconds deadline = kWait)
{
    const auto end = std::chrono::steady_clock::now() + engine::testing::scaled(deadline);
    while (peer.GetWaitingPacketCount() < count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace netkit::testing
