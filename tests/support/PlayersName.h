#pragma once

#include <cctype>
#include <string>

namespace game::testing {

// A name a player reads: words apart, not an identifier's joined words (no
// capital straight after a small letter, as in "OreVein", no underscore).
inline bool IsPlayersName(const std::string& name)
{
    if (name.empty() || name.find('_') != std::string::npos)
        return false;
    for (size_t i = 1; i < name.size(); ++i) {
        if (std::islower(static_cast<unsigned char>(name[i - 1])) && std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

} // namespace game::testing
