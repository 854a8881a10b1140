#pragma once

#include <cstdint>

namespace engine {

// ETC1: 8-byte blocks of 4 x 4 pixels, in rows of blocks, the image's size
// rounded up to whole blocks. Output is R, G, B bytes.

// Decodes (width + 3) / 4 x (height + 3) / 4 blocks from `in` and writes
// exactly width x height pixels, rows `stride` bytes apart. Returns 0.
int etc1DecodeImage(const uint8_t* in, uint8_t* out, unsigned width, unsigned height, unsigned stride);

// One block into a 4 x 4 x 3 array, row by row.
void etc1DecodeBlock(const uint8_t* in, uint8_t* out);

} // namespace engine
