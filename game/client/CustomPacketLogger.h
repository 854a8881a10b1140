#pragma once

#include "netkit/PacketLogger.h"

#include <atomic>

class MessageNameTable;

// The kit's packet log with the game's names for the game's ids, written to
// "logs/client_raknet.txt" through the shared log writer. The kit calls it
// on its network thread; the names it reads are set before a peer starts
// and stay until the peer has stopped.
class CustomPacketLogger : public netkit::PacketLogger {
public:
    static constexpr const char* kFileName = "logs/client_raknet.txt";
    static constexpr const char* kUnknownId = "Unknown user message ID";

    void WriteLog(const char* line) override;
    // The kit's own name below the first game id, else none.
    const char* BaseIDTOString(unsigned char id) override;
    // Received ids 48 to 145 and sent ids 150 to 237 by the client's table;
    // any other id is unknown.
    const char* UserIDTOString(unsigned char id) override;

    // The client's table; null while there is none.
    void SetNames(const MessageNameTable* names) { _names = names; }
    const MessageNameTable* GetNames() const { return _names; }

private:
    std::atomic<const MessageNameTable*> _names{nullptr};
};

// The one logger of the process.
CustomPacketLogger& GetCustomPacketLogger();
