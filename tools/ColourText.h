#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
