/*
 * Maps lower-case key names to engine key codes through a table built once, on the first lookup,
 * from digit, letter and function-key ranges plus a fixed list of other names. Null or unknown
 * names give 0.
 */
#include "game/app/GetKeyCodeByNameStandIn.h"

#include <map>
#include <string>

namespace {

const std::map<std::string, int32_t>& keyNames()
{
    static const std::map<std::string, int32_t> s_names = [] {
        std::map<std::string, int32_t> names;
        for (int32_t digit = 0; digit < 10; ++digit)
            names[std::string(1, static_cast<char>('0' + digit))] = 76 + digit;
        for (int32_t letter = 0; letter < 26; ++letter)
            names[std::string(1, static_cast<char>('a' + letter))] = 124 + letter;
        for (int32_t function = 1; function <= 12; ++function)
            names["f" + std::to_string(function)] = 46 + function;
        const std::pair<const char*, int32_t> others[] = {
            {"escape", 6},   {"backspace", 7}, {"tab", 8},       {"enter", 164},   {"space", 59},
            {"-", 73},       {"=", 89},        {"[", 119},       {"]", 121},       {";", 87},
            {"'", 67},       {"`", 123},       {"/", 75},        {",", 72},        {".", 74},
            {"left", 26},    {"right", 27},    {"up", 28},       {"down", 29},     {"insert", 20},
            {"home", 21},    {"pageup", 22},   {"delete", 23},   {"end", 24},      {"pagedown", 25},
            {"capslock", 11}, {"scroll", 2},   {"pause", 1},     {"printscreen", 3}, {"alt", 16},
            {"shift", 12},   {"ctrl", 14},
        };
        for (const auto& [name, code] : others)
            names[name] = code;
        return names;
    }();
    return s_names;
}

} // namespace

int32_t GetKeyCodeByName(const char* name)
{
    if (!name)
        return 0;
    // Compared exactly: "Escape" or "F1" find nothing and give 0.
    auto found = keyNames().find(name);
    return found == keyNames().end() ? 0 : found->second;
}
