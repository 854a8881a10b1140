#pragma once

#include <cstddef>

namespace engine::testing {

// A reader given a small file must not ask for a large block of memory on
// the strength of a header alone: a block of 64 MiB or more is too large,
// as for the fuzzers (-malloc_limit_mb=64).
constexpr size_t kSmallInputBytes = 4 * 1024;
constexpr size_t kSmallInputAllocationLimit = 64 * 1024 * 1024;

// Records the largest single heap block requested, on any thread, while a
// watch is alive. It counts through AddressSanitizer's allocator hooks, so
// it sees malloc, new and the libraries' allocations alike; without
// AddressSanitizer it is not available and records nothing. One watch at a
// time.
class AllocationWatch {
public:
    // Which allocations count: every thread's, or only those of the thread
    // that made the watch (where other threads of the process allocate at
    // their own pace beside the code under test).
    enum class Scope { AllThreads, ThisThread };

    explicit AllocationWatch(Scope scope = Scope::AllThreads);
    ~AllocationWatch();

    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available();
    // The bytes allocated and not yet freed in the whole process; 0 when
    // not available.
    static size_t currentlyAllocated();
    // The largest block since this watch began.
    size_t largest() const;
    // Every block below the limit for small inputs (true when not available).
    bool withinSmallInputLimit() const { return largest() < kSmallInputAllocationLimit; }
};

} // namespace engine::testing
