#pragma once

#include <string>

// The crash report's custom text as the main screen uses it; the desktop
// glue replaces this file.

// Keeps the text for a crash report (there is no crash reporter yet).
void SetCrashCustomInfo(const std::string& text);
const std::string& GetCrashCustomInfo();
