/*
 * Holds start-up globals and a millisecond clock based on the steady clock. The clock is cut to 32
 * bits, so it wraps after about 49.7 days.
 */
#include "game/app/StartupValues.h"

#include <chrono>

int32_t WindowWidth = 0;
int32_t WindowHeight = 0;
uint32_t LaunchTime = 0;

uint32_t MillisecondTimer()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}
