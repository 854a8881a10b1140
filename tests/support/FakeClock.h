#pragma once

#include <cstdint>

namespace engine::testing {

// Replaces the engine clock while alive; time moves only when told to.
class FakeClock {
public:
    explicit FakeClock(int64_t startTicks = 1'000'000'000);
    ~FakeClock();

    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void set(int64_t ticks);
    void advance(int64_t ticks);
    void advanceSeconds(double seconds);
    int64_t now() const;
};

} // namespace engine::testing
