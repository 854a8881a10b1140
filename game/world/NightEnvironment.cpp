/*
 * Reads the three night factors from the update in order and always reports success.
 */
#include "game/world/NightEnvironment.h"

#include "netkit/BitStream.h"

bool NightEnvironment::ReadFromStream(netkit::BitStream& stream)
{
    for (float& factor : factors) {
        float value = 0.0f;
        stream.Read(value);
        factor = value;
    }
    return true;
}
