/*
 * Counts every message the client sends or receives and writes the counts as a table to a log
 * file. CountReceived and CountSent pass through Count, which adds the message to its direction's
 * total and to the slot of its id byte, and each sets the changed flag. Report does nothing unless
 * a message was counted since the last report. Otherwise it writes the header lines and has
 * WriteDirection print received and then sent traffic, resetting the since-report counters as it
 * goes. The first report in the process removes any older file before writing.
 */
#include "game/client/TrafficStatistics.h"

#include "game/base/LogWriter.h"
#include "game/client/MessageCatalogue.h"
#include "game/client/MessageNameTable.h"

#include "engine/platform/FileUtils.h"

namespace {

constexpr const char* kFileName = "logs/client_traffic.txt";

// Only the first report of a run starts the file anew.
bool s_reportedBefore = false;

// Each message raises both the lifetime and the since-report counters; the lifetime ones are never
// reset, and all are uint32_t, so they wrap modulo 2^32.
void Add(TrafficStatistics::Counters& counters, uint32_t bits)
{
    ++counters.messages;
    ++counters.messagesSinceReport;
    counters.bits += bits;
    counters.bitsSinceReport += bits;
}

} // namespace

TrafficStatistics::TrafficStatistics()
    : _fileName(kFileName)
{
}

void TrafficStatistics::Count(Direction& direction, uint8_t id, uint32_t bits)
{
    Add(direction.total, bits);
    // id is a uint8_t, so it always indexes within byId's 256 slots.
    Add(direction.byId[id], bits);
}

void TrafficStatistics::CountReceived(uint8_t id, uint32_t bits)
{
    Count(_received, id, bits);
    _changed = true;
}

void TrafficStatistics::CountSent(uint8_t id, uint32_t bits)
{
    Count(_sent, id, bits);
    _changed = true;
}

void TrafficStatistics::Report(const MessageNameTable& names)
{
    if (!_changed)
        return;
    // Cleared before anything is written, so the next Report writes only after a new Count.
    _changed = false;
    if (!s_reportedBefore) {
        s_reportedBefore = true;
        engine::FileUtils::getInstance()->removeFile(_fileName);
    }
    const char* file = _fileName.c_str();
    WriteLog(file, "\n         :   PACKET NAME    : AMNT (LENG) [  AMNT   (LENGTH)  ]\n");
    WriteLog(file, "RECEIVED : -----------------:----------------------------------\n");
    WriteDirection(_received, true, names);
    WriteLog(file, "SENDED   : -----------------:----------------------------------\n");
    WriteDirection(_sent, false, names);
}

void TrafficStatistics::WriteDirection(Direction& direction, bool received, const MessageNameTable& names)
{
    const char* file = _fileName.c_str();
    for (unsigned id = 0; id < 256; ++id) {
        Counters& counters = direction.byId[id];
        if (counters.messages != 0) {
            const char* name = names.Get(static_cast<uint8_t>(id),
                                         received ? MessageDirection::Received : MessageDirection::Sent);
            // Byte columns are bits / 8, truncated: a single 12-bit message prints as 1 byte.
            WriteLog(file, "         : %16s : %4d (%4d) [%6d (%10u)]\n", name,
                     static_cast<int>(counters.messagesSinceReport), static_cast<int>(counters.bitsSinceReport / 8),
                     static_cast<int>(counters.messages), counters.bits / 8);
        }
        // Reset after printing, so the next report's bracket-free columns show only the traffic
        // since this one.
        counters.messagesSinceReport = 0;
        counters.bitsSinceReport = 0;
    }
    // The total line is written even when every counter is zero.
    Counters& total = direction.total;
    WriteLog(file, "         :            TOTAL : %4d (%4d) [%6d (%10u)]\n",
             static_cast<int>(total.messagesSinceReport), static_cast<int>(total.bitsSinceReport / 8),
             static_cast<int>(total.messages), total.bits / 8);
    total.messagesSinceReport = 0;
    total.bitsSinceReport = 0;
}
