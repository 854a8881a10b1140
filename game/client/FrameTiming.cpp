// The client's measurements of itself: the timing report of its phases and
// the debug overlay of "ShowFps".

#include "game/client/Client.h"

#include "game/base/StringHelpers.h"

#include "netkit/PeerInterface.h"
#include "netkit/Statistics.h"

namespace {

// Overlay modes of the setting "ShowFps".
constexpr int32_t kOverlayFrameRate = 1;
constexpr int32_t kOverlayPing = 2;
constexpr int32_t kOverlayCounters = 3;
constexpr int32_t kOverlayConnection = 4;
// Detail level passed to netkit::StatisticsToString in the connection overlay.
constexpr int kStatisticsVerbosity = 2;

// Timing slots besides the client's own phases.
constexpr int kSlotGameViewFirst = Client::kTimingWorldView;
constexpr int kSlotGameViewSecond = Client::kTimingWorldLabels;
// Slot whose total the report shows as CI and CI2.
constexpr int kSlotToolkitFrame = 12;

// The order in which the overlay shows the report's lines.
constexpr int kOverlayLineOrder[] = {0, 2, 1, 3, 4, 5, 6};

} // namespace

// Turns each slot's count and total (milliseconds) since the window's start into seven debug
// lines. Then it clears every slot and opens a new window at now. The counters overlay shows these
// lines.
void Client::ReportTiming()
{
    const int32_t now = ClientNow();
    // Window length in seconds: a start of 1000 and a now of 3000 give u = 2.0, so a draw count of
    // 120 reports R_FPS 60.00.
    const double u = (now - timing[kTimingWindow].start) / 1000.0;
    // A slot's accumulated milliseconds as seconds.
    auto seconds = [this](int slot) { return timing[slot].total / 1000.0; };
    auto perSecond = [u](double value) { return value / u; };

    FormatString(debugLines[0], "R_FPS: %4.2f   W_FPS: %4.2f  I_FPS: %4.2f", perSecond(timing[kTimingDraw].count),
                 perSecond(timing[kTimingWorldTick].count), perSecond(timing[kTimingInterface].count));
    const double r = seconds(kTimingDraw);
    const double w = seconds(kTimingWorldTick);
    const double d = seconds(kTimingDialogTick);
    const double i = seconds(kTimingInterface);
    FormatString(debugLines[1], "R:%3.2f W: %3.2f D:%3.2f I:%3.2f", r, w, d, i);
    // Seconds of work per second of window, the share of time spent: R = 0.5 over u = 2.0 gives R2
    // = 0.25.
    FormatString(debugLines[2], "R2:%3.2f W2: %3.2f D2:%3.2f I2:%3.2f", perSecond(r), perSecond(w), perSecond(d),
                 perSecond(i));
    const double receive = seconds(kTimingReceive);
    const double dispatch = seconds(kTimingDispatch);
    const double update = seconds(kTimingUpdate);
    FormatString(debugLines[3], "RP:%3.2f PP: %3.2f CW: %3.2f", receive, dispatch, update);
    FormatString(debugLines[4], "RP2:%3.2f PP2:%3.2f CW2: %3.2f", perSecond(receive), perSecond(dispatch),
                 perSecond(update));
    const double first = seconds(kSlotGameViewFirst);
    const double second = seconds(kSlotGameViewSecond);
    FormatString(debugLines[5], "D1:%3.2f D2: %3.2f D1_F:%3.2f D2_F:%3.2f", first, second, perSecond(first),
                 perSecond(second));
    const double toolkit = seconds(kSlotToolkitFrame);
    FormatString(debugLines[6], "CI:%3.2f CI2: %3.2f", toolkit, perSecond(toolkit));

    // The reset comes after all lines are formatted, and it clears the window slot's start too, so
    // the next line sets it again.
    for (TimingSlot& slot : timing)
        slot = TimingSlot();
    timing[kTimingWindow].start = now;
}

// Rebuilds overlayText from nothing on each call, chosen by settings.overlayMode; an unknown mode
// leaves it empty.
void Client::DrawDebugOverlay()
{
    overlayText.clear();
    switch (settings.overlayMode) {
    case kOverlayFrameRate:
        FormatString(overlayText, "FPS: %.1f", frameRate.current);
        break;
    case kOverlayPing:
        // The ping is that of the peer's first system address, or 0 with no peer.
        FormatString(overlayText, "FPS: %.1f   PING: %d", frameRate.current,
                     peer ? peer->GetLastPing(peer->GetSystemAddressFromIndex(0)) : 0);
        break;
    case kOverlayCounters:
        // Passive visible, around, total; active visible, total; passive
        // and active cut.
        FormatString(overlayText,
                     "FPS: %.1f min: %.1f\nPackets work: %d\nPassive: %i around: %i visible: %i cut: %i\n"
                     "Active: %i visible: %i cut: %i",
                     frameRate.current, frameRate.minimum, static_cast<int>(receiveQueue.size()), worldCounters[2],
                     worldCounters[1], worldCounters[0], worldCounters[5], worldCounters[4], worldCounters[3],
                     worldCounters[6]);
        // debugLines[0] stays empty until the first report, so the timing lines are appended only
        // once ReportTiming has filled them.
        if (!debugLines[0].empty()) {
            for (int line : kOverlayLineOrder) {
                overlayText += '\n';
                overlayText += debugLines[line];
            }
        }
        break;
    case kOverlayConnection:
        if (peer) {
            const netkit::SystemAddress server = peer->GetSystemAddressFromIndex(0);
            netkit::Statistics statistics;
            // Unless the server address is connected and its statistics can be read, the text
            // stays empty.
            if (peer->GetConnectionState(server) == netkit::IS_CONNECTED && peer->GetStatistics(server, statistics)) {
                FormatString(overlayText, "Ping last: %d avg: %d", peer->GetLastPing(server),
                             peer->GetAveragePing(server));
                overlayText += '\n';
                overlayText += netkit::StatisticsToString(statistics, kStatisticsVerbosity);
            }
        }
        break;
    default:
        break;
    }
}
