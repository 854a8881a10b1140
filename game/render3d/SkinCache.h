#pragma once

#include <GL/glew.h>

#include <cstdint>

// Skinned vertex buffers shared by every instance of a model, sub-mesh and
// variant that shows the same pose (its animation key), kept while they are
// used and for 30 s of the client's game clock after, up to 64 MiB of
// vertices. Main thread only.

struct SkinCacheEntry {
    int32_t vertexCount = 0;
    GLuint buffer = 0;
    // Game clock, milliseconds.
    int32_t lastUse = 0;
};

struct SkinCacheStatistics {
    int32_t entries = 0;
    int64_t bytes = 0;
    int32_t usesSinceSweep = 0;
};

constexpr int64_t kSkinCacheCapacityBytes = 64 * 1024 * 1024;

// The entry of the keys when it holds that many vertices: one use more and
// stamped with the game clock. Null otherwise.
SkinCacheEntry* SkinCacheFind(int64_t partKey, int32_t animationKey, int32_t vertexCount);
// A new entry for the keys without a buffer yet (replacing one of another
// size), stamped; null when its vertices would take the cache
// past its capacity.
SkinCacheEntry* SkinCacheInsert(int64_t partKey, int32_t animationKey, int32_t vertexCount);
// At most once per 1,001 ms of game clock (the first call only notes the
// time): drops what was not used for 30 s and writes the statistics into the
// client's debug line 8.
void SkinCacheSweep();
// Deletes every entry with its buffer; the next sweep only notes the time.
void SkinCacheFreeAll();
SkinCacheStatistics GetSkinCacheStatistics();
