#pragma once

#include <cstdint>
#include <string>

// One party member on the global map: position in world units, crime status
// (0 ranger, 1 clean, 2 criminal, 3 pirate), nation, name, and the robot or
// item prototype whose name the map shows (0 none).
struct PartyMarker {
    int32_t x = 0;
    int32_t y = 0;
    int32_t iconKind = 0;
    int32_t nation = 0;
    std::string name;
    int32_t prototypeId = 0;
};
