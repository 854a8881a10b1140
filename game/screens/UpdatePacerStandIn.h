#pragma once

#include <cstdint>

// A budget of N runs of a periodic task per one-second window, as the
// world frame paces its culling with it. The screens' pacer replaces this
// file.
struct UpdatePacer {
    uint32_t lastRun = 0;
    uint32_t elapsed = 0;
    uint32_t lastCall = 0;
    uint32_t runs = 0;
};

// Whether the task runs in this call (now in milliseconds). The interval is
// worked out afresh on every call from the time left in the window.
inline bool UpdatePacerTick(UpdatePacer& pacer, uint32_t runsPerWindow, uint32_t now)
{
    const uint32_t interval = (1000u - pacer.elapsed) / (runsPerWindow - pacer.runs);
    if (pacer.lastCall == 0)
        pacer.lastCall = now;
    const bool runs = static_cast<int32_t>(now - pacer.lastRun) > static_cast<int32_t>(interval);
    if (runs) {
        pacer.lastRun = now;
        ++pacer.runs;
    }
    if (pacer.runs == runsPerWindow || pacer.elapsed > 1000u) {
        pacer.runs = 0;
        pacer.elapsed = 0;
    }
    pacer.elapsed += now - pacer.lastCall;
    pacer.lastCall = now;
    return runs;
}
