/*
 * Keeps skinned vertex buffers in one function-local cache, keyed first by part key and then by
 * animation key, with running totals of entries, bytes and uses. Callers look up with
 * SkinCacheFind; on a miss they reserve an entry with SkinCacheInsert and fill its GL buffer
 * themselves. SkinCacheSweep, called regularly, drops entries idle too long and reports the
 * totals. SkinCacheFreeAll empties everything and restarts the sweep clock.
 */
#include "game/render3d/SkinCache.h"

#include "game/render3d/ToolkitClientHooks.h"

#include "engine/platform/GLCall.h"

#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace {

constexpr int32_t kSweepIntervalMs = 1001;
constexpr int32_t kUnusedLimitMs = 29999;
constexpr int kStatisticsLine = 8;
constexpr int64_t kBytesPerVertex = 12;

struct Cache {
    // Part key, then animation key.
    std::unordered_map<int64_t, std::unordered_map<int32_t, SkinCacheEntry>> parts;
    SkinCacheStatistics totals;
    bool swept = false;
    int32_t lastSweep = 0;
};

Cache& cache()
{
    static Cache s_cache;
    return s_cache;
}

// Releases the entry's buffer and takes its bytes out of the totals, but leaves it in the map: the
// sweep erases it afterwards, and the insert overwrites it.
void drop(Cache& c, SkinCacheEntry& entry)
{
    if (entry.buffer)
        engine::glcall::deleteBuffers(1, &entry.buffer);
    entry.buffer = 0;
    c.totals.bytes -= static_cast<int64_t>(entry.vertexCount) * kBytesPerVertex;
    --c.totals.entries;
}

} // namespace

SkinCacheEntry* SkinCacheFind(int64_t partKey, int32_t animationKey, int32_t vertexCount)
{
    Cache& c = cache();
    auto part = c.parts.find(partKey);
    if (part == c.parts.end())
        return nullptr;
    auto found = part->second.find(animationKey);
    // A vertex-count mismatch is a miss, so the caller's insert replaces the entry with one of the
    // new size.
    if (found == part->second.end() || found->second.vertexCount != vertexCount)
        return nullptr;
    ++c.totals.usesSinceSweep;
    found->second.lastUse = ToolkitGameClock();
    return &found->second;
}

SkinCacheEntry* SkinCacheInsert(int64_t partKey, int32_t animationKey, int32_t vertexCount)
{
    Cache& c = cache();
    // 12 bytes per vertex, so 10,000 vertices take 120,000 bytes.
    const int64_t bytes = static_cast<int64_t>(vertexCount) * kBytesPerVertex;
    std::unordered_map<int32_t, SkinCacheEntry>& part = c.parts[partKey];
    auto old = part.find(animationKey);
    const int64_t freed = old == part.end() ? 0 : static_cast<int64_t>(old->second.vertexCount) * kBytesPerVertex;
    // The old entry's bytes are credited before the budget test, so a replacement only needs room
    // for the difference. On refusal, a part map that operator[] just created empty is erased
    // again.
    if (c.totals.bytes - freed + bytes > kSkinCacheCapacityBytes) {
        if (part.empty())
            c.parts.erase(partKey);
        return nullptr;
    }
    if (old != part.end())
        drop(c, old->second);
    SkinCacheEntry& entry = part[animationKey];
    entry = SkinCacheEntry{vertexCount, 0, ToolkitGameClock()};
    c.totals.bytes += bytes;
    ++c.totals.entries;
    return &entry;
}

void SkinCacheSweep()
{
    Cache& c = cache();
    const int32_t now = ToolkitGameClock();
    if (!c.swept) {
        c.swept = true;
        c.lastSweep = now;
        return;
    }
    // With lastSweep at 5,000 and now at 5,900, the 900 ms gap is below the interval and nothing
    // happens.
    if (now - c.lastSweep < kSweepIntervalMs)
        return;
    for (auto part = c.parts.begin(); part != c.parts.end();) {
        auto& entries = part->second;
        for (auto entry = entries.begin(); entry != entries.end();) {
            if (now - entry->second.lastUse > kUnusedLimitMs) {
                drop(c, entry->second);
                // erase returns the next iterator, which keeps the loop valid while it removes
                // entries.
                entry = entries.erase(entry);
            } else {
                ++entry;
            }
        }
        part = entries.empty() ? c.parts.erase(part) : std::next(part);
    }
    char line[96];
    std::snprintf(line, sizeof(line), "SIZE: %3.1d  USE: %3.1d MemG:%3.2f", c.totals.entries, c.totals.usesSinceSweep,
                  static_cast<double>(c.totals.bytes) / 1048576.0);
    ToolkitDebugLine(kStatisticsLine, line);
    c.totals.usesSinceSweep = 0;
    c.lastSweep = now;
}

void SkinCacheFreeAll()
{
    Cache& c = cache();
    for (auto& [key, entries] : c.parts) {
        for (auto& [animation, entry] : entries) {
            if (entry.buffer)
                engine::glcall::deleteBuffers(1, &entry.buffer);
        }
    }
    // The buffers were deleted above without drop, so the totals are reset wholesale rather than
    // entry by entry.
    c.parts.clear();
    c.totals = SkinCacheStatistics{};
    // The next sweep starts the clock again.
    c.swept = false;
}

SkinCacheStatistics GetSkinCacheStatistics()
{
    return cache().totals;
}
