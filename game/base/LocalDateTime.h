#pragma once

// The local calendar date and time of day, as screenshots, the file logs and
// the first-of-April jokes see them.
struct LocalDateTime {
    int year = 0;   // e.g. 2015
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 60
};

LocalDateTime GetLocalDateTime();

// Tests fix the date and time; nullptr restores the system's clock.
using LocalDateTimeSource = LocalDateTime (*)();
void SetLocalDateTimeSource(LocalDateTimeSource source);
