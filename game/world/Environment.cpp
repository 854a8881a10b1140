/*
 * The base environment reads none of its own fields, so every update succeeds.
 */
#include "game/world/Environment.h"

bool Environment::ReadFromStream(netkit::BitStream&)
{
    return true;
}
