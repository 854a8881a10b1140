/*
 * Stands one process-wide atomic tick count in for the engine clock: the constructor sets it and
 * installs a function reading it as the clock source, the destructor removes that source, and the
 * rest move or read it.
 */
#include "tests/support/FakeClock.h"

#include "engine/base/Clock.h"

#include <atomic>
#include <cmath>

namespace engine::testing {

namespace {
std::atomic<int64_t> s_ticks{0};
int64_t fakeTicks()
{
    return s_ticks.load();
}
} // namespace

FakeClock::FakeClock(int64_t startTicks)
{
    s_ticks = startTicks;
    Clock::setSource(&fakeTicks);
}

FakeClock::~FakeClock()
{
    Clock::setSource(nullptr);
}

void FakeClock::set(int64_t ticks)
{
    s_ticks = ticks;
}

void FakeClock::advance(int64_t ticks)
{
    s_ticks += ticks;
}

void FakeClock::advanceSeconds(double seconds)
{
    // Rounded to the nearest whole tick.
    s_ticks += std::llround(seconds * Clock::kTicksPerSecond);
}

int64_t FakeClock::now() const
{
    return s_ticks.load();
}

} // namespace engine::testing
