#pragma once

#include <cstdint>

namespace engine {

// Decodes one S3TC level (kind 1 DXT1, 3 DXT3, 5 DXT5; other kinds write
// nothing) to four bytes a pixel: red, green, blue, alpha, rows width x 4
// bytes long. `in` holds (width + 3) / 4 x (height + 3) / 4 blocks; only the
// whole 4 x 4 blocks are decoded, so the pixels of a partial block at the
// right or bottom edge keep what the caller put there.
void s3tcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind);

} // namespace engine
