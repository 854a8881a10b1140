#include "netkit/SystemAddress.h"

#include <cstdio>

namespace netkit {

std::string SystemAddress::ToString(bool writePort) const
{
    // The binary address is in network order: its first byte in memory is
    // the first number of the dotted form.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&binaryAddress);
    char text[32];
    if (writePort)
        std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", bytes[0], bytes[1], bytes[2], bytes[3], port);
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace netkit
