#pragma once

#include <cstdint>

// What two peers say to each other besides the application's messages:
// the connect data ENet carries with a connection request, the control
// frames on the ordered data channel, and the data of ENet's disconnects.
namespace netkit::handshake {

// ENet's connect data: the kit's magic in the high half, the protocol
// version in the low half.
inline constexpr uint32_t kMagic = 0x4E4B;
inline constexpr uint32_t kVersion = 1;

uint32_t connectData(uint32_t version = kVersion);
bool isCompatible(uint32_t connectData);

// Control frames travel on the data channel in order with the messages; their
// first byte is below kControlLimit.
inline constexpr uint8_t kControlLimit = 16;
// Client to server: the connection password follows.
inline constexpr uint8_t kFramePassword = 1;
// Server to client: the connection is accepted.
inline constexpr uint8_t kFrameAccepted = 2;
// Longest password a peer takes.
inline constexpr uint32_t kMaxPasswordLength = 256;

// Why a server turns a connection away.
enum class Refusal : uint8_t { Full = 1, Banned = 2, InvalidPassword = 3, Incompatible = 4 };

// ENet reports a timeout with disconnect data 0, so every disconnect the kit
// sends carries a tag that tells it from one.
uint32_t closeData(uint8_t reason);
uint32_t refusalData(Refusal refusal);

struct Disconnect {
    enum class Kind { Lost, Closed, Refused };
    Kind kind = Kind::Lost;
    // The reason byte of a close, or the Refusal.
    uint8_t code = 0;
};

Disconnect decodeDisconnect(uint32_t data);

} // namespace netkit::handshake
