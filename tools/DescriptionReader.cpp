/*
 * Reads a line-oriented description, handing each statement's first word and the rest of its line
 * to a handler, and parses hexadecimal RGBA colours for the statements that take them.
 */
#include "DescriptionReader.h"

#include <cstdio>
#include <fstream>

bool readDescription(const char* path, const StatementHandler& handle)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Cutting at the first '#' also drops a '#' inside a word; a line without one stays whole.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string statement;
        if (!(words >> statement))
            continue;
        if (!handle(statement, words)) {
            std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", path, number, line.c_str());
            return false;
        }
    }
    return true;
}

bool parseColour(const std::string& text, uint8_t out[4])
{
    if (text.size() != 8)
        return false;
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        // Two hex digits per byte: "FF8000C0" gives 255, 128, 0, 192.
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1)
            return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}
