#pragma once

#include <cstdint>

namespace netkit {
class BitStream;
}

// Message 131, a world environment changed: the environment's index in the
// world manager's list (32 bits), an unused byte, then the environment's own
// fields (the night: three 32-bit floats; the sky box: one bit, then a
// 32-bit value).
constexpr uint8_t kEnvironmentUpdateId = 131;
constexpr int32_t kNightEnvironmentIndex = 0;
constexpr int32_t kSkyBoxEnvironmentIndex = 1;

// The handler: reads the message after its id into the world manager's
// environment of that index; an index the list lacks changes nothing. Always
// done (true).
bool ReadEnvironmentUpdate(netkit::BitStream& stream);

// The message as the server writes it, id first.
void WriteNightEnvironmentUpdate(netkit::BitStream& stream, const float factors[3]);
void WriteSkyBoxEnvironmentUpdate(netkit::BitStream& stream, bool enabled, uint32_t value);
// The head alone (id, index, unused byte), for updates of other indexes or
// that end early.
void WriteEnvironmentUpdateHead(netkit::BitStream& stream, int32_t index);
