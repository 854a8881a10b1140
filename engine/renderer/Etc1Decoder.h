#pragma once

#include <cstdint>

namespace engine {

// ETC1 blocks (8 bytes per 4 x 4 pixels, rows of blocks) to R, G, B bytes,
// rows `stride` bytes apart; exactly width x height pixels are written.
// Returns 0. etc1DecodeBlock decodes one block into a 4 x 4 x 3 array.
int etc1DecodeImage(const uint8_t* in, uint8_t* out, unsigned width, unsigned height, unsigned stride);
void etc1DecodeBlock(const uint8_t* in, uint8_t* out);

} // namespace engine
