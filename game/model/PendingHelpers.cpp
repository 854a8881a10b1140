/*
 * Provides three small shared services: the local wall-clock time split into calendar fields, a
 * case-insensitive C-string comparison that accepts null, and a 32-bit bitwise hash of a byte
 * string.
 */
#include "game/model/PendingHelpers.h"

#include <strings.h>

#include <ctime>

LocalDateTime GetLocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int CompareNoCase(const char* a, const char* b)
{
    // A null string sorts before any other string, and two nulls compare equal.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return strcasecmp(a, b);
}

uint32_t StringHash(std::string_view text)
{
    uint32_t value = 0;
    for (const unsigned char byte : text) {
        value ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
    }
    return value;
}
