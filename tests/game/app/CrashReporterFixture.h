#pragma once

#include "game/base/CrashReporterRecords.h"

#include <dlfcn.h>

#include <string>

// What the crash-reporting library's stand-in (a shared library built for
// the tests) received, and how it answers. Reached through the exported
// CrashReporterFixture() of the loaded library.
struct CrashReporterFixtureState {
    // What "GetVersionFromApp" answers; non-zero also writes 2.3.4.5.
    int versionAnswer = 0;
    // "IsReadyToExit" answers 0 this many times, then 1.
    int notReadyAnswers = 0;

    int initCalls = 0;
    std::u16string appName;
    std::string appGuid;
    std::u16string publisherSite;
    uint32_t appRecordSize = 0;
    uint16_t version[4] = {};
    CrashReporterInstallRecord install;
    int initFlags = 0;

    int customInfoCalls = 0;
    std::u16string customInfo;

    int readyCalls = 0;
};

using CrashReporterFixtureFunction = CrashReporterFixtureState* (*)();

// The stand-in library's record at the path, reset; null when the library
// cannot be opened. The library is opened once more for the test, so it
// stays mapped whatever the game loads after it.
inline CrashReporterFixtureState* openCrashReporterFixture(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto function = reinterpret_cast<CrashReporterFixtureFunction>(dlsym(library, "CrashReporterFixture"));
    CrashReporterFixtureState* state = function ? function() : nullptr;
    if (state)
        *state = CrashReporterFixtureState{};
    return state;
}
