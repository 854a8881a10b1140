#pragma once

#include <string>

// The dialog manager's localisation as the shell reaches it: the text of a
// key, which is the key itself while no localisation is loaded. The dialog
// framework replaces this file.
class LocalizationTable {
public:
    std::string Get(const std::string& key) const { return key; }
};
