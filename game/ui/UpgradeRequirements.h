#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// What a robot upgrade or a location's research asks for; the screens give
// the values their meaning.
struct UpgradeRequirements {
    // The research location (set by its message only).
    uint32_t locationHandle = 0;
    uint8_t byteValue = 0;
    uint16_t firstValue = 0;
    uint16_t secondValue = 0;
    std::vector<std::pair<int32_t, int32_t>> firstList;
    std::vector<std::pair<int32_t, int32_t>> secondList;
    uint32_t lastValue = 0;
};

// The research and robot upgrade screens' name for the record: the price
// percentage (firstValue), the second-currency cost (secondValue), the
// component items (firstList), the modifiers gained (secondList) and the
// research's choice or the upgrade slot asked for (lastValue).
using LocResearchData = UpgradeRequirements;
