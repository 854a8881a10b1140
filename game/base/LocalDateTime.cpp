/*
 * Returns the local date and time from the system clock, or from a function set by
 * SetLocalDateTimeSource. That function is held in an atomic, so the set and the read may happen
 * on different threads.
 */
#include "game/base/LocalDateTime.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<LocalDateTimeSource> s_source{nullptr};

LocalDateTime systemLocalDateTime()
{
    LocalDateTime result;
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    // If the conversion fails, every field stays 0.
    if (!localtime_r(&now, &parts))
        return result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    return result;
}

} // namespace

LocalDateTime GetLocalDateTime()
{
    const LocalDateTimeSource source = s_source.load();
    return source ? source() : systemLocalDateTime();
}

void SetLocalDateTimeSource(LocalDateTimeSource source)
{
    s_source = source;
}
