// A message from the server, id byte first, through the client's dispatcher
// into the sample world's scene (a town, the player's robot with its hero
// and weapons, another robot, clans), followed by a tick. No input may
// crash or hang, and none may make a handler ask for a block larger than a
// small multiple of the message: counts come from the message and are
// bounded by what it holds.

#include "tests/fuzz/DispatchSession.h"
#include "tests/fuzz/FuzzEngine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Every form of operator new and delete but the aligned ones is replaced,
// so that each block is freed by the allocator that made it.

// The largest block asked of operator new while counting. Only the thread
// that dispatches counts: the scene's other threads allocate at their own
// pace. Plain thread-local data, so reading it allocates nothing.
thread_local bool t_counting = false;
std::atomic<size_t> s_largest{0};

void* Allocate(size_t size)
{
    if (t_counting) {
        size_t largest = s_largest.load(std::memory_order_relaxed);
        while (size > largest && !s_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
        }
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// What a message may always ask for, whatever its length: an entity, a
// queue entry, a clan with its icon.
constexpr size_t kFixedAllowance = 64 * 1024;
constexpr size_t kPerByte = 64;

} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}

void* operator new[](size_t size)
{
    return Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    engine::fuzz::startEngine();
    static engine::fuzz::DispatchSession session;
    session.scene->Prepare();
    s_largest = 0;
    t_counting = true;
    session.scene->Dispatch(data, size);
    t_counting = false;
    if (s_largest > kFixedAllowance + kPerByte * size) {
        std::fprintf(stderr, "message %d of %zu bytes asked for a block of %zu bytes\n", data[0], size,
                     s_largest.load());
        std::abort();
    }
    session.scene->Settle();
    engine::fuzz::endFrame();
    return 0;
}
