#pragma once

#include <string>

// The crash report's custom text and the screenshot folder as the main
// screen uses them; the desktop glue replaces this file.

// Keeps the text for a crash report (there is no crash reporter yet).
void SetCrashCustomInfo(const std::string& text);
const std::string& GetCrashCustomInfo();

// The writable folder's "screenshots/", created when missing.
std::string GetScreenshotFolder();
