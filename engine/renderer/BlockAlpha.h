#pragma once

#include <cstdint>

namespace engine {

// The 8-byte alpha halves shared by the 16-byte S3TC and ATC blocks. Each
// fills the alpha of the block's 16 pixels, row by row.

// Four bits a pixel, low nibble first, scaled by 17.
void decodeExplicitAlpha(const uint8_t* in, uint8_t alpha[16]);

// Two end points and a 3-bit index a pixel into their eight-entry table.
void decodeInterpolatedAlpha(const uint8_t* in, uint8_t alpha[16]);

} // namespace engine
