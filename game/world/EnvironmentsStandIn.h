#pragma once

class WorldManager;

namespace netkit {
class BitStream;
}

// The handler of the environment message (131) on the world manager's
// environments; true. The environments replace this file; calls are counted.
bool ReadEnvironmentUpdate(WorldManager& worldManager, netkit::BitStream& stream);
int GetEnvironmentUpdateCalls();
