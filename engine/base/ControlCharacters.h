#pragma once

#include <string_view>

namespace engine {

// A byte below 0x20 (the zero byte among them) or 0x7F: a name holding one
// is cut short by the C calls that take it, or splits a line or an argument.
inline bool hasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace engine
