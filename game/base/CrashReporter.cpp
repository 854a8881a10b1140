/*
 * Loads an optional crash-reporting shared library at run time with dlopen and calls it through
 * function pointers resolved by name. All state lives in one function-local CrashReporterState.
 * LoadCrashReporter fills the handle and the entry-point table, and it sets loaded only once every
 * name has resolved. Every caller fetches its pointer through entry, which yields null in any
 * other case. StartCrashReporter runs the load and then the init, and always registers
 * WaitForCrashReporter with atexit, so calls made without a usable library do nothing.
 */
#include "game/base/CrashReporter.h"

#include "game/base/CrashReporterRecords.h"
#include "game/base/WideText.h"

#include "engine/base/Log.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>

#ifndef KORVANT_CRASH_REPORTER_LIBRARY
#define KORVANT_CRASH_REPORTER_LIBRARY "libcrashrpt.so"
#endif

namespace {

const char* const kLibraryVariable = "KORVANT_CRASH_REPORTER";
constexpr auto kReadyPollInterval = std::chrono::milliseconds(100);

const char* const kAppGuid = "6f1d2a94-3c7b-4e58-9a0d-b2e47c5f8163";
const char16_t* const kAppName = u"Korvant";
const char16_t* const kPublisherSite = u"korvant.example";
constexpr uint32_t kInstallRecordSize = sizeof(CrashReporterInstallRecord);
constexpr int kInitFlags = 1;

// All must exist for the library to be used; the game calls four of them.
// In the order of kEntryPointNames.
enum EntryPoint : size_t {
    InitCrashRpt,
    SendReport,
    IsReadyToExit,
    SetCustomInfo,
    AddUserInfoToReport,
    RemoveUserInfoFromReport,
    AddFileToReport,
    RemoveFileFromReport,
    GetVersionFromApp,
    GetVersionFromFile,
    // Sizes entryPoints and bounds the resolving loop; the static_assert ties it to the name
    // table.
    kEntryPointCount,
};
const char* const kEntryPointNames[] = {
    "InitCrashRpt",    "SendReport",           "IsReadyToExit",     "SetCustomInfo",      "AddUserInfoToReport",
    "RemoveUserInfoFromReport", "AddFileToReport", "RemoveFileFromReport", "GetVersionFromApp", "GetVersionFromFile",
};
static_assert(std::size(kEntryPointNames) == kEntryPointCount, "one name per entry point");

// The handle can be set while loaded is still false, when a symbol was missing; initialised only
// records what the init call answered.
struct CrashReporterState {
    void* library = nullptr;
    bool loaded = false;
    bool initialised = false;
    void* entryPoints[kEntryPointCount] = {};

    // Null unless the library is in use.
    template <class Function>
    Function entry(EntryPoint which) const
    {
        // Because loaded is checked rather than each pointer, a library that resolved only some
        // names is never called at all.
        return loaded ? reinterpret_cast<Function>(entryPoints[which]) : nullptr;
    }
};

CrashReporterState& state()
{
    static CrashReporterState s_state;
    return s_state;
}

} // namespace

std::string CrashReporterLibraryName()
{
    const char* named = std::getenv(kLibraryVariable);
    // An unset or empty variable falls back to the build's name.
    return named && *named ? named : KORVANT_CRASH_REPORTER_LIBRARY;
}

bool LoadCrashReporter(const std::string& library)
{
    CrashReporterState& s = state();
    if (s.library)
        dlclose(s.library);
    // Clearing every field here drops the previous library's pointers before anything can fail, so
    // a failed reload leaves nothing callable.
    s = CrashReporterState{};

    s.library = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!s.library) {
        const char* why = dlerror();
        engine::log("Crash reporter: %s not loaded (%s); no crash reports", library.c_str(), why ? why : "");
        return false;
    }
    for (size_t i = 0; i < kEntryPointCount; ++i) {
        s.entryPoints[i] = dlsym(s.library, kEntryPointNames[i]);
        // Stops at the first missing name with loaded still false; the remaining slots stay null
        // and the handle stays in s.library until the next load.
        if (!s.entryPoints[i]) {
            engine::log("Crash reporter: %s lacks %s; no crash reports", library.c_str(), kEntryPointNames[i]);
            return false;
        }
    }
    s.loaded = true;
    engine::log("Crash reporter: %s loaded", library.c_str());
    return true;
}

bool InitCrashReporter()
{
    CrashReporterState& s = state();
    const auto getVersion = s.entry<CrashVersionFunction>(GetVersionFromApp);
    const auto init = s.entry<CrashInitFunction>(InitCrashRpt);
    if (!getVersion || !init)
        return false;

    CrashReporterAppRecord app;
    app.appGuid = kAppGuid;
    app.appName = kAppName;
    app.publisherSite = kPublisherSite;
    // A zero answer leaves the version zeroed except its first part, which is set to 1.
    if (getVersion(&app) == 0)
        app.version[0] = 1;

    CrashReporterInstallRecord install;
    install.fields[0] = kInstallRecordSize;
    install.fields[2] = 1;
    s.initialised = init(&app, &install, kInitFlags) != 0;
    if (!s.initialised)
        engine::log("Crash reporter: InitCrashRpt failed");
    return s.initialised;
}

void SetCrashCustomInfo(const std::string& text)
{
    if (const auto setInfo = state().entry<CrashCustomInfoFunction>(SetCustomInfo)) {
        // The UTF-16 copy lives until setInfo returns.
        const std::u16string wide = Utf8ToWide(text);
        setInfo(wide.c_str());
    }
}

void WaitForCrashReporter()
{
    const auto ready = state().entry<CrashReadyFunction>(IsReadyToExit);
    if (!ready)
        return;
    // There is no time limit, so exit waits for as long as the library answers zero.
    while (ready() == 0)
        std::this_thread::sleep_for(kReadyPollInterval);
}

void StartCrashReporter()
{
    if (LoadCrashReporter(CrashReporterLibraryName()))
        InitCrashReporter();
    // This is registered even when loading failed; WaitForCrashReporter then returns at once.
    std::atexit(WaitForCrashReporter);
}
