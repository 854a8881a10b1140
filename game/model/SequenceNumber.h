#pragma once

#include <cstdint>

// The numbers that lights and flares take in turn from a counter of their
// kind: 1 to 1024, then 0, 1, ... again.
constexpr int32_t kMaxSequenceNumber = 1024;

inline int32_t NextSequenceNumber(int32_t& counter)
{
    counter = counter + 1 > kMaxSequenceNumber ? 0 : counter + 1;
    return counter;
}
