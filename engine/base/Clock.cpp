/*
 * Reads the tick count through a swappable function pointer, held atomically so a source set on
 * one thread is seen by reads on another.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>

namespace engine {

namespace {

int64_t steadyTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, Clock::kTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::atomic<Clock::Source> s_source{&steadyTicks};

} // namespace

int64_t Clock::now()
{
    return s_source.load(std::memory_order_acquire)();
}

void Clock::setSource(Source source)
{
    s_source.store(source ? source : &steadyTicks, std::memory_order_release);
}

} // namespace engine
