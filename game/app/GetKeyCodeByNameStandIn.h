#pragma once

#include <cstdint>

// The key-name table as the dialogs' Key and KeyCtrl attributes use it:
// lower-case names, compared exactly. The start-up tables replace this file.

// The engine key code of a key name; 0 for a name the table lacks or null.
int32_t GetKeyCodeByName(const char* name);
