#pragma once

#include <cstdint>

// The records and entry points of the crash-reporting library, as the game
// calls it. Shared with the library's test stand-in.

// The application as the library sees it; zeroed before it is filled.
struct CrashReporterAppRecord {
    uint32_t size = sizeof(CrashReporterAppRecord);
    // 36 characters in the 8-4-4-4-12 form.
    const char* appGuid = nullptr;
    uint32_t reserved = 0;
    const char16_t* appName = nullptr;
    const char16_t* publisherSite = nullptr;
    // Filled by "GetVersionFromApp".
    uint16_t version[4] = {};
    uint32_t further[2] = {};
};

// Fourteen 32-bit fields: the first is the record's size (56), the third is
// 1, the rest 0.
struct CrashReporterInstallRecord {
    uint32_t fields[14] = {};
};
static_assert(sizeof(CrashReporterInstallRecord) == 56, "the library reads 56 bytes");

// The four of the ten entry points the game calls; non-zero means success
// (or "ready" for IsReadyToExit).
using CrashInitFunction = int (*)(CrashReporterAppRecord* app, CrashReporterInstallRecord* install, int flags);
using CrashVersionFunction = int (*)(CrashReporterAppRecord* app);
using CrashCustomInfoFunction = int (*)(const char16_t* text);
using CrashReadyFunction = int (*)();
