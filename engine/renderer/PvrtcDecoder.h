#pragma once

#include <cstdint>

namespace engine {

// Decodes one PVRTC (version 1) level to width x height pixels of red,
// green, blue, alpha bytes. `in` holds one 8-byte word per block of 8 x 4
// (2 bits a pixel) or 4 x 4 pixels (4 bits a pixel), in Morton order over a
// grid of max(2, width / block width) x max(2, height / 4) blocks; the grid
// wraps at its edges.
void pvrtcDecompress(const uint8_t* in, bool is2bpp, int width, int height, uint8_t* out);

} // namespace engine
