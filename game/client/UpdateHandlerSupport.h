#pragma once

#include "game/client/PacketQueueEntry.h"

#include <cstdint>

class Entity;

// What the update handlers share.

// The message's size in whole bytes, for the log lines.
inline int32_t SizeInBytes(const PacketQueueEntry& entry)
{
    return static_cast<int32_t>(entry.stream.GetNumberOfBitsUsed() / 8);
}

// The resolve rule: on the first attempt the live global entity of the
// server id, when it is of the class (a kind code; 0 takes any), remembered
// in the entry; on later attempts the remembered one, while it lives. Null
// ends the message.
Entity* ResolveEntity(PacketQueueEntry& entry, uint32_t serverId, uint32_t classCode);

// A weapon's cooldown in 40 ms ticks after the server confirmed its shot:
// the reload less a measured ping (1 to 999 ms), 0 for none left, at least
// one tick for any rest.
uint16_t ReloadCooldownTicks(int32_t reloadMs, int32_t pingMs);
