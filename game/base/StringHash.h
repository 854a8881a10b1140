#pragma once

#include <cstdint>
#include <string_view>

// The string id of a short name: CRC-32 over its bytes with the standard
// reflected table, start value 0 and no final inversion ("abc" gives
// 0xCA6598D0).
uint32_t StringHash(std::string_view text);
