/*
 * Turns one connection's Statistics into text, one line per figure, adding more figures as
 * verbosityLevel rises. addLine pads the name to 20 columns and right-aligns the value in 12, so
 * every line has the same layout.
 */
#include "netkit/Statistics.h"

#include <cinttypes>
#include <cstdio>

namespace netkit {

namespace {

constexpr uint32_t kLossScale = 65536;

void addLine(std::string& text, const char* name, uint64_t value)
{
    // 96 bytes hold the 33 characters of a full line; snprintf cuts anything longer.
    char line[96];
    std::snprintf(line, sizeof line, "%-20s%12" PRIu64 "\n", name, value);
    text += line;
}

} // namespace

std::string StatisticsToString(const Statistics& statistics, int verbosityLevel)
{
    std::string text;
    addLine(text, "Messages sent:", statistics.messagesSent);
    addLine(text, "Messages received:", statistics.messagesReceived);
    if (verbosityLevel >= 1) {
        addLine(text, "Bytes sent:", statistics.bytesSent);
        addLine(text, "Bytes received:", statistics.bytesReceived);
        addLine(text, "Last ping (ms):", statistics.lastPing);
        addLine(text, "Average ping (ms):", statistics.averagePing);
        // Hundredths of a percent in integers: no locale decides the point.
        const uint64_t hundredths = static_cast<uint64_t>(statistics.packetLoss) * 10000 / kLossScale;
        // Widening to 64 bits before the multiply keeps the largest loss from overflowing. For
        // example, 655 gives 655 × 10000 / 65536 = 99, printed as 0.99%. Width 9, the point and
        // two digits fill the same 12 columns as addLine.
        char line[96];
        std::snprintf(line, sizeof line, "%-20s%9" PRIu64 ".%02" PRIu64 "%%\n", "Packet loss:", hundredths / 100,
                      hundredths % 100);
        text += line;
    }
    if (verbosityLevel >= 2) {
        addLine(text, "Ping variance (ms):", statistics.pingVariance);
        addLine(text, "Bytes in flight:", statistics.bytesInFlight);
        addLine(text, "Connected (ms):", statistics.connectionTimeMs);
    }
    return text;
}

} // namespace netkit
