#pragma once

#include <cstdint>

namespace engine {

// One S3TC level (kind 1 DXT1, 3 DXT3, 5 DXT5) to width x height x 4 bytes;
// only whole 4 x 4 blocks are written, so callers zero the buffer first.
void s3tcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind);

} // namespace engine
