/*
 * Appends a formatted line, prefixed with the local time, to the named file while the log switch
 * is on; the switch is read once and cached for the whole process.
 */
#include "game/app/LogWriter.h"

#include "game/app/LocalDateTime.h"
#include "game/app/StringHelpers.h"
#include "game/client/LogSwitch.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool logSwitchOn()
{
    static const bool s_on = FindLogSwitch() != 0;
    return s_on;
}

} // namespace

void WriteLog(const char* fileName, const char* format, ...)
{
    if (!logSwitchOn() || !fileName || !format)
        return;

    std::string message;
    va_list args;
    va_start(args, format);
    FormatStringV(message, format, args);
    va_end(args);

    const LocalDateTime now = GetLocalDateTime();
    std::FILE* file = std::fopen(fileName, "a");
    if (!file)
        return;
    // No newline is added, so the message carries its own: "ok\n" at 9:05:03 is written as
    // "09:05:03 ok".
    std::fprintf(file, "%02d:%02d:%02d %s", now.hour, now.minute, now.second, message.c_str());
    std::fclose(file);
}
