#pragma once

#include <cstdint>

namespace engine {

// Monotonic tick counter at 10,000,000 counts per second, the time base of
// frame pacing. Tests install their own source to step time exactly.
class Clock {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    using Source = int64_t (*)();

    static int64_t now();
    // nullptr restores the system's steady clock.
    static void setSource(Source source);

    static double toSeconds(int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }
};

} // namespace engine
