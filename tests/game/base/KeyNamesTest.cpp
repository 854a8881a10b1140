/*
 * Checks the key name table and its lookup. The table holds 80 entries, each with a name that has
 * no capitals and a non-zero code. Lookup compares names exactly and gives zero for anything not
 * in the table.
 */
#include "game/base/KeyNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

TEST(KeyNames, TheTableHoldsEightyLowerCaseNames)
{
    const auto& table = KeyNameTable();
    EXPECT_EQ(table.size(), 80u);
    for (const auto& [name, code] : table) {
        for (char c : name)
            EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << name;
        // Zero is the answer for unknown names, so no real entry may use it.
        EXPECT_NE(code, 0) << name;
    }
}

TEST(KeyNames, NamesGiveTheEnginesKeyCodesAndUnknownNamesZero)
{
    // Sample names with their expected codes; the zero cases show that there is no case folding
    // and no aliases.
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {
        {"0", 76},      {"9", 85},       {"a", 124},     {"z", 149},   {"escape", 6},  {"backspace", 7},
        {"tab", 8},     {"enter", 164},  {"space", 59},  {"-", 73},    {"=", 89},      {"[", 119},
        {"]", 121},     {";", 87},       {"'", 67},      {"`", 123},   {"/", 75},      {",", 72},
        {".", 74},      {"f1", 47},      {"f12", 58},    {"left", 26}, {"down", 29},   {"insert", 20},
        {"pagedown", 25}, {"capslock", 11}, {"scroll", 2}, {"pause", 1}, {"printscreen", 3}, {"alt", 16},
        {"shift", 12},  {"ctrl", 14},
        // Names compare exactly; there are no keypad or right-hand names.
        {"Enter", 0},   {"F1", 0},       {"ESCAPE", 0},  {"", 0},      {"kp_enter", 0}, {"rctrl", 0},
        {"return", 0},  {"\\", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyCodeByName(c.name), c.code) << c.name;
}
