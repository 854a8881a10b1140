#pragma once

#include <cstdint>

namespace engine {

// One PVRTC level (8 x 4 or 4 x 4 pixels per 8-byte word, at least 2 x 2
// words) to width x height x 4 bytes.
void pvrtcDecompress(const uint8_t* in, bool is2bpp, int width, int height, uint8_t* out);

} // namespace engine
