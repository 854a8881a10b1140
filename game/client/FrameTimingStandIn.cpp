#include "game/client/Client.h"

// The frame timing's report and overlay: the frame timing replaces this
// file. The report only starts a new window here; the overlay is left as
// it is.

void Client::ReportTiming()
{
    for (TimingSlot& slot : timing)
        slot = TimingSlot();
    timing[kTimingWindow].start = ClientNow();
}

void Client::DrawDebugOverlay()
{
}
