/*
 * Counts each call of ReadClanInner without reading the stream; GetReadClanInnerCalls reports the
 * count.
 */
#include "game/screens/ClanStandIn.h"

namespace {

int s_calls = 0;

} // namespace

void ReadClanInner(WorldManager&, netkit::BitStream&)
{
    ++s_calls;
}

int GetReadClanInnerCalls()
{
    return s_calls;
}
