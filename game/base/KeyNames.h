#pragma once

#include <cstdint>
#include <map>
#include <string>

// The vocabulary of the dialogs' Key and KeyCtrl attributes: lower-case key
// names and the engine's keyboard key codes, built at its first use. There
// are no names for the numeric keypad or the right-hand modifiers; "enter"
// is the main Enter key.
const std::map<std::string, int32_t>& KeyNameTable();

// The key code of the name, compared exactly (names are lower case); 0 for
// a name the table lacks.
int32_t GetKeyCodeByName(const std::string& name);
