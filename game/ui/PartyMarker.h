#pragma once

#include <cstdint>
#include <string>

// One mark of the party's positions that the global map draws.
struct PartyMarker {
    // Map coordinates; the map view scales them by 1/128.
    int32_t x = 0;
    int32_t y = 0;
    // 0 to 3 choose the picture; 1 for the entries without a name of their own.
    int32_t iconKind = 1;
    int32_t nation = 0;
    std::string name;
    // The item prototype the mark stands for, or 0.
    int32_t prototypeId = 0;
};
