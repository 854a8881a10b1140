#pragma once

#include "netkit/PacketLogger.h"

// The kit's packet log with the game's names, written to
// "logs/client_raknet.txt". The packet log replaces this file; here the
// lines go there with the kit's names.
class CustomPacketLogger : public netkit::PacketLogger {
public:
    void WriteLog(const char* line) override;
};

// The one logger of the process.
CustomPacketLogger& GetCustomPacketLogger();
