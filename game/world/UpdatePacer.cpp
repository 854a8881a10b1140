#include "game/world/UpdatePacer.h"

namespace {

constexpr uint32_t kWindowMs = 1000;

void restartWindow(UpdatePacer& pacer)
{
    pacer.runs = 0;
    pacer.elapsed = 0;
}

} // namespace

bool UpdatePacerTick(UpdatePacer& pacer, uint32_t runsPerWindow, uint32_t now)
{
    const uint32_t n = runsPerWindow == 0 ? 1 : runsPerWindow;
    // A window that a long pause has overrun starts again here, so that the
    // interval below never comes from a wrapped difference.
    if (pacer.elapsed > kWindowMs || pacer.runs >= n)
        restartWindow(pacer);
    const uint32_t interval = (kWindowMs - pacer.elapsed) / (n - pacer.runs);
    if (pacer.lastCall == 0)
        pacer.lastCall = now;
    const int64_t sinceRun = static_cast<int32_t>(now - pacer.lastRun);
    const bool run = sinceRun > static_cast<int64_t>(interval);
    if (run) {
        pacer.lastRun = now;
        ++pacer.runs;
    }
    if (pacer.runs == n || pacer.elapsed > kWindowMs)
        restartWindow(pacer);
    pacer.elapsed += now - pacer.lastCall;
    pacer.lastCall = now;
    return run;
}
