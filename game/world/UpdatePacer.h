#pragma once

#include <cstdint>

// Paces a periodic task: about N runs per one-second window of the client's
// clock. Each paced task keeps its own record, zeroed at the start.
struct UpdatePacer {
    // Time of the last call that ran the task.
    uint32_t lastRun = 0;
    // Time counted in the current window.
    uint32_t elapsed = 0;
    // Time of the previous call; 0 before the first.
    uint32_t lastCall = 0;
    // Runs in the current window.
    uint32_t runs = 0;
};

// Whether the task runs in this call (now: the client's current time in
// ms). The interval is worked out afresh on every call from what is left of
// the window, so under steady calls the task runs somewhat more often than
// N times a second. After a pause longer than the window the task runs once
// and a new window starts. N below 1 counts as 1.
bool UpdatePacerTick(UpdatePacer& pacer, uint32_t runsPerWindow, uint32_t now);
