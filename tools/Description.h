#pragma once

// Reading the text descriptions the tools make pictures from: one statement
// a line, '#' starts a comment.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// The largest side of a picture a description may ask for.
constexpr int kLargestSide = 4096;

// "RRGGBBAA" in hexadecimal into four bytes; false for anything else.
inline bool parseColour(const std::string& text, uint8_t out[4])
{
    if (text.size() != 8)
        return false;
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1)
            return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Calls read with each statement's first word and the rest of its line;
// a false answer stops with "<path>:<line>: cannot read ..." on the standard
// error. False when the file cannot be read or a statement was refused.
inline bool readDescription(const char* path,
                            const std::function<bool(const std::string& statement, std::istringstream& words)>& read)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string statement;
        if (!(words >> statement))
            continue;
        if (!read(statement, words)) {
            std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", path, number, line.c_str());
            return false;
        }
    }
    return true;
}
