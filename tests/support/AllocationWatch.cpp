/*
 * Records the largest heap block requested while an AllocationWatch lives, through
 * AddressSanitizer's malloc hook, in globals that every watch shares. The constructor installs the
 * hook once, clears the record and then turns watching on; the destructor turns it off. Without
 * the sanitizer nothing is hooked and the record stays 0.
 */
#include "tests/support/AllocationWatch.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature.
#define KORVANT_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC reports AddressSanitizer through this macro.
#define KORVANT_HAS_ASAN 1
#endif

#ifdef KORVANT_HAS_ASAN
// The sanitizer runtime's hook interface; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace engine::testing {

namespace {

// Turned on last in the constructor and off first in the destructor, so the hook never counts
// while the scope and record are being reset.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
// With ThisThread, only the thread whose t_watchingThread is set is counted.
std::atomic<bool> g_thisThreadOnly{false};
// Plain thread-local data: reading it allocates nothing.
thread_local bool t_watchingThread = false;

#ifdef KORVANT_HAS_ASAN
// Runs inside the allocator on every thread: atomics only, no allocation.
void onMalloc(const volatile void*, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    if (g_thisThreadOnly.load(std::memory_order_relaxed) && !t_watchingThread)
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads seen, so the loop ends once a value at least as
    // large is stored; with seen 100, size 300 stores 300 unless another thread has stored 500
    // first.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

// Frees leave the largest block unchanged.
void onFree(const volatile void*) {}

void installHooks()
{
    static std::once_flag once;
    // Hooks stay installed for the process; later watches only reset the globals.
    std::call_once(once, [] { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); });
}
#else
void installHooks() {}
#endif

} // namespace

AllocationWatch::AllocationWatch(Scope scope)
{
    installHooks();
    // Clears the last watch's record before counting starts.
    g_largest.store(0);
    t_watchingThread = true;
    g_thisThreadOnly.store(scope == Scope::ThisThread);
    g_watching.store(true);
}

AllocationWatch::~AllocationWatch()
{
    g_watching.store(false);
    g_thisThreadOnly.store(false);
    t_watchingThread = false;
}

bool AllocationWatch::available()
{
#ifdef KORVANT_HAS_ASAN
    return true;
#else
    return false;
#endif
}

size_t AllocationWatch::currentlyAllocated()
{
#ifdef KORVANT_HAS_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

size_t AllocationWatch::largest() const
{
    // Stays 0 without the sanitizer, so withinSmallInputLimit is then true.
    return g_largest.load();
}

} // namespace engine::testing
