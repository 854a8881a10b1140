/*
 * Packs and unpacks the 32-bit values exchanged on connecting and disconnecting: a connect value
 * holds kMagic in its high half and the version's low 16 bits below it, while close and refusal
 * values hold a fixed tag high and a one-byte code low.
 */
#include "netkit/Handshake.h"

namespace netkit::handshake {

namespace {

constexpr uint32_t kCloseTag = 0xC1050000u;
constexpr uint32_t kRefusalTag = 0x5EF00000u;
constexpr uint32_t kTagMask = 0xFFFF0000u;

} // namespace

uint32_t connectData(uint32_t version)
{
    return kMagic << 16 | (version & 0xFFFF);
}

bool isCompatible(uint32_t data)
{
    return data == connectData();
}

uint32_t closeData(uint8_t reason)
{
    return kCloseTag | reason;
}

uint32_t refusalData(Refusal refusal)
{
    return kRefusalTag | static_cast<uint8_t>(refusal);
}

Disconnect decodeDisconnect(uint32_t data)
{
    const uint32_t low = data & ~kTagMask;
    if ((data & kTagMask) == kCloseTag && low <= 0xFF)
        return {Disconnect::Kind::Closed, static_cast<uint8_t>(low)};
    if ((data & kTagMask) == kRefusalTag && low >= static_cast<uint8_t>(Refusal::Full)
        && low <= static_cast<uint8_t>(Refusal::Incompatible))
        return {Disconnect::Kind::Refused, static_cast<uint8_t>(low)};
    // Any other tag or refusal code gives the default Disconnect.
    return {};
}

} // namespace netkit::handshake
