#pragma once

#include <cstdint>

// The length of the model's tick, in which robots, effects, lights and item
// timings count time.
constexpr int32_t kTickMilliseconds = 40;
