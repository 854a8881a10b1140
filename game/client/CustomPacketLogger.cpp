/*
 * Supplies packet id names to the network kit's logger. Ids below the kit's user range use the
 * kit's own names, and game ids are looked up in the message name table given through SetNames,
 * with the received and sent ranges kept apart. Log lines go to the shared log writer.
 */
#include "game/client/CustomPacketLogger.h"

#include "game/base/LogWriter.h"
#include "game/client/MessageCatalogue.h"
#include "game/client/MessageNameTable.h"

#include "netkit/MessageIdentifiers.h"

namespace {

// The ranges of the game's ids in the two directions.
constexpr unsigned kFirstReceived = 48;
constexpr unsigned kLastReceived = 145;
constexpr unsigned kFirstSent = 150;
constexpr unsigned kLastSent = 237;

} // namespace

void CustomPacketLogger::WriteLog(const char* line)
{
    ::WriteLog(kFileName, "%s", line ? line : "");
}

const char* CustomPacketLogger::BaseIDTOString(unsigned char id)
{
    return id < netkit::ID_USER_PACKET_ENUM ? netkit::PacketLogger::BaseIDTOString(id) : nullptr;
}

const char* CustomPacketLogger::UserIDTOString(unsigned char id)
{
    // The table is loaded once so that both range checks use the same table even if SetNames runs
    // meanwhile.
    const MessageNameTable* names = _names.load();
    if (names && id >= kFirstReceived && id <= kLastReceived)
        return names->Get(id, MessageDirection::Received);
    if (names && id >= kFirstSent && id <= kLastSent)
        return names->Get(id, MessageDirection::Sent);
    return kUnknownId;
}

CustomPacketLogger& GetCustomPacketLogger()
{
    static CustomPacketLogger s_logger;
    return s_logger;
}
