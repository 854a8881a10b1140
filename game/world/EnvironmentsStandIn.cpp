/*
 * Each environment update only increments a counter that the getter returns, and always succeeds
 * without reading the stream.
 */
#include "game/world/EnvironmentsStandIn.h"

namespace {

int s_calls = 0;

} // namespace

bool ReadEnvironmentUpdate(WorldManager&, netkit::BitStream&)
{
    ++s_calls;
    return true;
}

int GetEnvironmentUpdateCalls()
{
    return s_calls;
}
