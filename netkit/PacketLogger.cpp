/*
 * Turns each PacketRecord the peer hands to its plugins into one comma-separated line in kHeader's
 * column order and passes it to WriteLog, which writes to the engine log unless overridden. Id
 * names come from BaseIDTOString first and UserIDTOString second, and a subclass can override
 * both.
 */
#include "netkit/PacketLogger.h"

#include "netkit/MessageIdentifiers.h"

#include "engine/base/Log.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace netkit {

namespace {

constexpr const char* kHeader = "Clock,S|R,Typ,Reliable#,PktID,BitLn,LocalIP,RemoteIP\n";

// Every id below the application's range has a name, the unused ones their number.
const std::array<std::string, ID_USER_PACKET_ENUM>& kitNames()
{
    // Built once, on first use, and C++ makes the initialisation of this static thread-safe. Ids
    // without a name show their number, for example ID_RESERVED_0.
    static const std::array<std::string, ID_USER_PACKET_ENUM> names = [] {
        std::array<std::string, ID_USER_PACKET_ENUM> table;
        for (unsigned id = 0; id < table.size(); ++id)
            table[id] = "ID_RESERVED_" + std::to_string(id);
        table[ID_CONNECTION_REQUEST_ACCEPTED] = "ID_CONNECTION_REQUEST_ACCEPTED";
        table[ID_CONNECTION_ATTEMPT_FAILED] = "ID_CONNECTION_ATTEMPT_FAILED";
        table[ID_ALREADY_CONNECTED] = "ID_ALREADY_CONNECTED";
        table[ID_NEW_INCOMING_CONNECTION] = "ID_NEW_INCOMING_CONNECTION";
        table[ID_NO_FREE_INCOMING_CONNECTIONS] = "ID_NO_FREE_INCOMING_CONNECTIONS";
        table[ID_DISCONNECTION_NOTIFICATION] = "ID_DISCONNECTION_NOTIFICATION";
        table[ID_CONNECTION_LOST] = "ID_CONNECTION_LOST";
        table[ID_CONNECTION_BANNED] = "ID_CONNECTION_BANNED";
        table[ID_INVALID_PASSWORD] = "ID_INVALID_PASSWORD";
        table[ID_INCOMPATIBLE_PROTOCOL_VERSION] = "ID_INCOMPATIBLE_PROTOCOL_VERSION";
        return table;
    }();
    return names;
}

} // namespace

PacketLogger::PacketLogger() = default;

PacketLogger::~PacketLogger() = default;

void PacketLogger::LogHeader()
{
    WriteLog(kHeader);
}

void PacketLogger::WriteLog(const char* line)
{
    // The engine log ends every line itself.
    size_t length = std::strlen(line);
    // Only one trailing newline is dropped, so the default suffix "\n" does not add an empty line.
    if (length > 0 && line[length - 1] == '\n')
        --length;
    engine::log("%.*s", static_cast<int>(length), line);
}

void PacketLogger::SetPrefix(const char* prefix)
{
    _prefix = prefix ? prefix : "";
}

void PacketLogger::SetSuffix(const char* suffix)
{
    _suffix = suffix ? suffix : "";
}

const char* PacketLogger::BaseIDTOString(unsigned char id)
{
    // Ids 48 and up give null, so OnPacket falls through to UserIDTOString.
    return id < ID_USER_PACKET_ENUM ? kitNames()[id].c_str() : nullptr;
}

const char* PacketLogger::UserIDTOString(unsigned char)
{
    return "Unknown user message ID";
}

void PacketLogger::OnPacket(const PacketRecord& record)
{
    const char* name = BaseIDTOString(record.id);
    if (!name)
        name = UserIDTOString(record.id);
    // An override of UserIDTOString may return null, and the PktID column is then left empty.
    if (!name)
        name = "";
    // Typ: how the packet travelled; notices never travel.
    const char* kind = record.notice ? "Notice" : "RelOrd";
    // Example: with an empty prefix, a received 1-byte notice with id 19 at 1500 ms and sequence 0
    // gives "1500,Rcv,Notice,0,ID_NEW_INCOMING_CONNECTION,8,<local>,<remote>" followed by the
    // suffix.
    std::string line = _prefix;
    char fields[96];
    // This format makes at most 33 characters (two 10-digit numbers, the words and the commas),
    // well inside the 96-byte buffer.
    std::snprintf(fields, sizeof fields, "%u,%s,%s,%u,", record.timeMs, record.sent ? "Snd" : "Rcv", kind,
                  record.sequence);
    line += fields;
    line += name;
    std::snprintf(fields, sizeof fields, ",%u,", record.bitLength);
    line += fields;
    line += record.local.ToString();
    line += ',';
    line += record.remote.ToString();
    line += _suffix;
    WriteLog(line.c_str());
}

} // namespace netkit
