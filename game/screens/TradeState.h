#pragma once

#include <cstdint>
#include <vector>

// What the "Trade" screen works on; the screen owns it once opened.
struct TradeState {
    TradeState(int32_t kind, uint32_t first, uint32_t second)
        : tradeKind(kind)
        , firstContainer(first)
        , secondContainer(second)
    {
        for (auto& list : lists)
            list.reserve(32);
    }

    int32_t tradeKind = 1;
    uint32_t firstContainer = 0;
    uint32_t secondContainer = 0;
    int32_t value = 0;
    std::vector<uint32_t> lists[3];
    // The screen's own.
    int32_t screenValues[13] = {};
};
