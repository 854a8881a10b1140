#pragma once

// Declarations of shared helpers that are being built elsewhere; removed once
// the real ones are in.

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalDateTime GetLocalDateTime();

int CompareNoCase(const char* a, const char* b);

#include <cstdint>
#include <string_view>

uint32_t StringHash(std::string_view text);
