#pragma once

#include "netkit/PluginInterface.h"

#include <string>

namespace netkit {

// Writes one line per message and notice that passes the peer it is attached
// to: time, direction, kind, number, the id's name, the size in bits and the
// two addresses. It never writes the message's contents. Lines are formatted
// and written on the peer's network thread; set prefix and suffix before
// attaching.
class PacketLogger : public PluginInterface {
public:
    PacketLogger();
    ~PacketLogger() override;

    // The column names, as one line of its own.
    virtual void LogHeader();
    // A finished line, prefix and suffix included. Goes to the engine log
    // unless overridden.
    virtual void WriteLog(const char* line);

    void SetPrefix(const char* prefix);
    void SetSuffix(const char* suffix);

    // The kit's name of an id below ID_USER_PACKET_ENUM; null for the
    // application's ids, which UserIDTOString names.
    virtual const char* BaseIDTOString(unsigned char id);
    virtual const char* UserIDTOString(unsigned char id);

    void OnPacket(const PacketRecord& record) override;

private:
    std::string _prefix;
    std::string _suffix = "\n";
};

} // namespace netkit
