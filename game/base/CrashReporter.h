#pragma once

#include <string>

// The optional crash-reporting library, loaded before any other game code
// runs and fed with a short custom text. It is a shared library named by
// the environment variable KORVANT_CRASH_REPORTER, else by the build
// (libcrashrpt.so); it is used only when it has all ten entry points
// ("InitCrashRpt", "SendReport", "IsReadyToExit", "SetCustomInfo",
// "AddUserInfoToReport", "RemoveUserInfoFromReport", "AddFileToReport",
// "RemoveFileFromReport", "GetVersionFromApp", "GetVersionFromFile").
// Without it the game runs normally and sends no reports.

// The library's name or path, as above.
std::string CrashReporterLibraryName();

// Forgets an earlier library, loads this one and resolves its entry
// points; true when all ten were found. Logs the outcome once.
bool LoadCrashReporter(const std::string& library);

// Hands the library the application ("Korvant", its GUID, the publisher's
// site, the version from "GetVersionFromApp" or 1.0.0.0) and the install
// record; true when "InitCrashRpt" answered non-zero. False when no
// library is loaded.
bool InitCrashReporter();

// The text, as UTF-16, becomes the report's custom information; nothing
// without a library.
void SetCrashCustomInfo(const std::string& text);

// At process exit: asks "IsReadyToExit" every 100 ms until it answers
// non-zero; nothing without a library.
void WaitForCrashReporter();

// The start-up step: LoadCrashReporter of CrashReporterLibraryName, then
// InitCrashReporter when it loaded, and WaitForCrashReporter registered
// for process exit. The first game code that runs.
void StartCrashReporter();
