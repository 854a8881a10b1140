/*
 * Sends each line of the kit's packet log to logs/client_raknet.txt, treating a null line as
 * empty; one logger serves the whole process.
 */
#include "game/client/CustomPacketLoggerStandIn.h"

#include "game/app/LogWriter.h"

void CustomPacketLogger::WriteLog(const char* line)
{
    ::WriteLog("logs/client_raknet.txt", "%s", line ? line : "");
}

CustomPacketLogger& GetCustomPacketLogger()
{
    static CustomPacketLogger s_logger;
    return s_logger;
}
