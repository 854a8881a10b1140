// The crash-reporting library as the tests need it: the ten entry points,
// of which the four the game calls record what they get. Built a second
// time without "RemoveFileFromReport" (CRASH_FIXTURE_INCOMPLETE).
//
// In a program that runs to its exit, "IsReadyToExit" answers 0 as often as
// CRASH_FIXTURE_NOT_READY says and prints one line per call to the
// standard output: "IsReadyToExit <call> <steady-clock milliseconds>".

#include "tests/game/app/CrashReporterFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

CrashReporterFixtureState& state()
{
    static CrashReporterFixtureState s_state = [] {
        CrashReporterFixtureState initial;
        if (const char* notReady = std::getenv("CRASH_FIXTURE_NOT_READY"))
            initial.notReadyAnswers = std::atoi(notReady);
        return initial;
    }();
    return s_state;
}

std::u16string copy(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) CrashReporterFixtureState* CrashReporterFixture()
{
    return &state();
}

__attribute__((visibility("default"))) int InitCrashRpt(CrashReporterAppRecord* app,
                                                        CrashReporterInstallRecord* install, int flags)
{
    CrashReporterFixtureState& s = state();
    ++s.initCalls;
    s.appRecordSize = app->size;
    s.appGuid = app->appGuid ? app->appGuid : "";
    s.appName = copy(app->appName);
    s.publisherSite = copy(app->publisherSite);
    for (int i = 0; i < 4; ++i)
        s.version[i] = app->version[i];
    s.install = *install;
    s.initFlags = flags;
    return 1;
}

__attribute__((visibility("default"))) int GetVersionFromApp(CrashReporterAppRecord* app)
{
    const int answer = state().versionAnswer;
    if (answer != 0) {
        const uint16_t version[4] = {2, 3, 4, 5};
        for (int i = 0; i < 4; ++i)
            app->version[i] = version[i];
    }
    return answer;
}

__attribute__((visibility("default"))) int SetCustomInfo(const char16_t* text)
{
    CrashReporterFixtureState& s = state();
    ++s.customInfoCalls;
    s.customInfo = copy(text);
    return 1;
}

__attribute__((visibility("default"))) int IsReadyToExit()
{
    CrashReporterFixtureState& s = state();
    const int call = ++s.readyCalls;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("IsReadyToExit %d %lld\n", call,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    std::fflush(stdout);
    return call > s.notReadyAnswers ? 1 : 0;
}

__attribute__((visibility("default"))) int SendReport()
{
    return 0;
}
__attribute__((visibility("default"))) int AddUserInfoToReport()
{
    return 0;
}
__attribute__((visibility("default"))) int RemoveUserInfoFromReport()
{
    return 0;
}
__attribute__((visibility("default"))) int AddFileToReport()
{
    return 0;
}
#ifndef CRASH_FIXTURE_INCOMPLETE
__attribute__((visibility("default"))) int RemoveFileFromReport()
{
    return 0;
}
#endif
__attribute__((visibility("default"))) int GetVersionFromFile()
{
    return 0;
}

} // extern "C"
