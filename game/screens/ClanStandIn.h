#pragma once

class WorldManager;

namespace netkit {
class BitStream;
}

// The reader of a clan's member list, on the world manager's clan table.
// The clan screens replace this file; calls are counted.
void ReadClanInner(WorldManager& worldManager, netkit::BitStream& stream);
int GetReadClanInnerCalls();
