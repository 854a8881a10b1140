/*
 * Reads and writes message 131. The writers put the id, the environment index and a zero byte,
 * then that environment's own fields. The reader takes the head after the id and lets the world
 * manager's environment at that index read the rest from the same stream.
 */
#include "game/client/EnvironmentUpdate.h"

#include "game/world/Environment.h"
#include "game/world/WorldManager.h"

#include "netkit/BitStream.h"

bool ReadEnvironmentUpdate(netkit::BitStream& stream)
{
    int32_t index = 0;
    uint8_t unused = 0;
    // A stream too short for the head is still reported as handled, and nothing changes.
    if (!stream.Read(index) || !stream.Read(unused))
        return true;
    WorldManager* manager = GetWorldManager();
    if (Environment* environment = manager ? manager->GetEnvironment(index) : nullptr)
        environment->ReadFromStream(stream);
    return true;
}

void WriteEnvironmentUpdateHead(netkit::BitStream& stream, int32_t index)
{
    stream.Write(kEnvironmentUpdateId);
    stream.Write(index);
    stream.Write(uint8_t{0});
}

void WriteNightEnvironmentUpdate(netkit::BitStream& stream, const float factors[3])
{
    WriteEnvironmentUpdateHead(stream, kNightEnvironmentIndex);
    for (int i = 0; i < 3; ++i)
        stream.Write(factors[i]);
}

void WriteSkyBoxEnvironmentUpdate(netkit::BitStream& stream, bool enabled, uint32_t value)
{
    WriteEnvironmentUpdateHead(stream, kSkyBoxEnvironmentIndex);
    stream.Write(enabled);
    stream.Write(value);
}
