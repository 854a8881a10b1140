#pragma once

#include <cstdint>

namespace engine {

// Decodes one ATC level (kind 1 without alpha, 3 explicit alpha, 5
// interpolated alpha; other kinds write nothing) to four bytes a pixel:
// byte 0 from the colours' low five bits, byte 1, byte 2 from their high five
// bits, alpha. `in` holds (width + 3) / 4 x (height + 3) / 4 blocks; only the
// whole 4 x 4 blocks are decoded, so the pixels of a partial block at the
// right or bottom edge keep what the caller put there.
void atitcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind);

} // namespace engine
