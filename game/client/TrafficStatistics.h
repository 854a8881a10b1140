#pragma once

#include <cstdint>
#include <string>

class MessageNameTable;

// Counters of the messages and bits the client received and sent, in total
// and by id, and the table of them that the client's destructor writes to
// "logs/client_traffic.txt" (only with "-log"). Main thread only.
class TrafficStatistics {
public:
    struct Counters {
        uint32_t messages = 0;
        uint32_t messagesSinceReport = 0;
        uint32_t bits = 0;
        uint32_t bitsSinceReport = 0;
    };
    struct Direction {
        Counters total;
        Counters byId[256];
    };

    TrafficStatistics();

    // One message of the size (the stream's used bits, the id byte included).
    void CountReceived(uint8_t id, uint32_t bits);
    void CountSent(uint8_t id, uint32_t bits);

    // Writes the table of everything counted since the start and since the
    // last report, names from the table, when anything was counted since;
    // the first report of the process replaces an older file.
    void Report(const MessageNameTable& names);

    const Direction& Received() const { return _received; }
    const Direction& Sent() const { return _sent; }
    const std::string& FileName() const { return _fileName; }

private:
    static void Count(Direction& direction, uint8_t id, uint32_t bits);
    void WriteDirection(Direction& direction, bool received, const MessageNameTable& names);

    std::string _fileName;
    Direction _received;
    Direction _sent;
    bool _changed = false;
};
