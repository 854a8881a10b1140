#include "game/base/LogWriter.h"

#include "game/base/LocalDateTime.h"
#include "game/base/StringHelpers.h"
#include "game/base/LogSwitch.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::once_flag s_switchDecided;
bool s_switchOn = false;
// The kit's network thread writes the packet log while the main thread
// writes the others; one record at a time.
std::mutex s_writeMutex;

bool logSwitchOn()
{
    std::call_once(s_switchDecided, [] { s_switchOn = FindLogSwitch() != 0; });
    return s_switchOn;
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
    std::lock_guard<std::mutex> lock(s_writeMutex);
    std::FILE* file = std::fopen(fileName, "a");
    if (!file)
        return;
    std::fprintf(file, "%02d:%02d:%02d %s", now.hour, now.minute, now.second, message.c_str());
    std::fclose(file);
}

bool IsFileLogOn()
{
    return logSwitchOn();
}
