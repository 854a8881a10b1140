#pragma once

#include <cstdint>

// Values the application delegate sets at start-up and other parts read;
// they live down here so that every folder may read them.

// The window's client size in pixels: from the resolution table when the
// window is made, then from the view's frame size once it exists.
extern int32_t WindowWidth;
extern int32_t WindowHeight;

// MillisecondTimer() when the search paths were set (the update screen sets
// it again when it starts).
extern uint32_t LaunchTime;

// The system's millisecond timer: the engine's steady clock, wrapping after
// 49 days.
uint32_t MillisecondTimer();
