#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Memory for the entities a table loads from a file, taken one after another
// from large blocks: a load of tens of thousands of entities then makes
// no heap call per entity, and the entities lie in file order, which is also
// the address order that the quadtree sorts by. Deleting one of them runs its
// destructor and leaves its memory to the arena, which frees everything at
// once when it is cleared or destroyed; its entities must be gone by then.
class EntityArena {
public:
    EntityArena() = default;
    ~EntityArena();

    EntityArena(const EntityArena&) = delete;
    EntityArena& operator=(const EntityArena&) = delete;

    // Frees every block.
    void Clear();

    // While a scope lives, entities made on its thread come from the arena.
    class Scope {
    public:
        explicit Scope(EntityArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EntityArena* _previous;
    };

    // Entity::operator new and delete: from the arena of the current scope,
    // or the heap; an arena's memory is not given back one entity at a time.
    static void* AllocateEntity(size_t size);
    static void FreeEntity(void* memory, size_t size) noexcept;

    size_t GetBlockCount() const { return _blocks.size(); }

private:
    void* Allocate(size_t size);
    static bool Owns(const void* memory);

    struct FreeBlock {
        void operator()(std::byte* block) const noexcept;
    };
    std::vector<std::unique_ptr<std::byte, FreeBlock>> _blocks;
    std::byte* _next = nullptr;
    std::byte* _end = nullptr;
};
