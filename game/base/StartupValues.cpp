#include "game/base/StartupValues.h"

#include "engine/base/Clock.h"

int32_t WindowWidth = 0;
int32_t WindowHeight = 0;
uint32_t LaunchTime = 0;

uint32_t MillisecondTimer()
{
    // The engine's clock, which tests can step.
    constexpr int64_t kTicksPerMillisecond = engine::Clock::kTicksPerSecond / 1000;
    return static_cast<uint32_t>(engine::Clock::now() / kTicksPerMillisecond);
}
