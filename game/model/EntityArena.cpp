/*
 * Bump allocator for entities. A Scope makes an arena current on its thread, and Entity's operator
 * new then takes memory from 1 MiB blocks through AllocateEntity; without a scope, memory comes
 * from the heap. A process-wide registry keeps every block's address range, so that FreeEntity, on
 * any thread, can tell arena memory, which it only poisons, from heap memory, which it frees.
 * Arena memory goes back to the heap only when the arena is cleared or destroyed.
 */
#include "game/model/EntityArena.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KORVANT_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define KORVANT_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define KORVANT_POISON(address, size) ((void)(address), (void)(size))
#define KORVANT_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr size_t kAlignment = alignof(std::max_align_t);

// It is per thread, so a scope opened on one thread does not redirect another thread's
// allocations.
thread_local EntityArena* t_current = nullptr;

// The blocks of every arena, so that a delete can tell arena memory from the
// heap's; entities may die on any thread.
struct BlockRegistry {
    std::mutex mutex;
    // Sorted by start: [start, end) of each block.
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
};

// Never destroyed: a world held by a static object is destroyed at exit,
// possibly after a registry made on its first load would have been.
BlockRegistry& Registry()
{
    static auto* registry = new BlockRegistry;
    return *registry;
}

} // namespace

EntityArena::~EntityArena()
{
    Clear();
}

void EntityArena::FreeBlock::operator()(std::byte* block) const noexcept
{
    {
        BlockRegistry& registry = Registry();
        const std::lock_guard lock(registry.mutex);
        const uintptr_t start = reinterpret_cast<uintptr_t>(block);
        // The range is dropped before the block goes back to the heap; otherwise heap memory later
        // placed there would be taken for arena memory and never freed.
        std::erase_if(registry.ranges, [start](const auto& range) { return range.first == start; });
    }
    ::operator delete(block, std::align_val_t{kAlignment});
}

void EntityArena::Clear()
{
    // Blocks are unpoisoned first, so returning freed entities' memory to the heap is not reported
    // as a use after delete.
    for (auto& block : _blocks)
        KORVANT_UNPOISON(block.get(), kBlockBytes);
    _blocks.clear();
    _next = nullptr;
    _end = nullptr;
}

void* EntityArena::Allocate(size_t size)
{
    // Example: with an alignment of 16, a 40-byte entity takes 48 bytes.
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    // Too large for a block, it gets plain heap memory, which FreeEntity frees because no block
    // contains it.
    if (rounded > kBlockBytes)
        return ::operator new(size);
    // When the entity does not fit, the rest of the current block is abandoned.
    if (static_cast<size_t>(_end - _next) < rounded) {
        auto* block = static_cast<std::byte*>(::operator new(kBlockBytes, std::align_val_t{kAlignment}));
        {
            BlockRegistry& registry = Registry();
            const std::lock_guard lock(registry.mutex);
            const std::pair range{reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block) + kBlockBytes};
            // Each range is inserted at its sorted place, which the binary search in Owns needs.
            registry.ranges.insert(std::upper_bound(registry.ranges.begin(), registry.ranges.end(), range), range);
        }
        _blocks.emplace_back(block);
        _next = block;
        _end = block + kBlockBytes;
    }
    void* memory = _next;
    _next += rounded;
    return memory;
}

bool EntityArena::Owns(const void* memory)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
    BlockRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    auto after = std::upper_bound(registry.ranges.begin(), registry.ranges.end(), address,
                                  [](uintptr_t value, const auto& range) { return value < range.first; });
    // The last block starting at or before the address owns it when the address lies below that
    // block's end.
    return after != registry.ranges.begin() && address < std::prev(after)->second;
}

// Scopes nest: each keeps the previous arena and restores it when it ends.
EntityArena::Scope::Scope(EntityArena& arena)
    : _previous(std::exchange(t_current, &arena))
{
}

EntityArena::Scope::~Scope()
{
    t_current = _previous;
}

void* EntityArena::AllocateEntity(size_t size)
{
    return t_current ? t_current->Allocate(size) : ::operator new(size);
}

void EntityArena::FreeEntity(void* memory, size_t size) noexcept
{
    if (!memory)
        return;
    if (Owns(memory)) {
        // A use after the delete is then reported as one.
        KORVANT_POISON(memory, size);
        return;
    }
    ::operator delete(memory);
}
