#pragma once

#include <cstdint>

namespace engine {

// One ATC level (kind 1 without alpha, 3 explicit, 5 interpolated alpha) to
// width x height x 4 bytes; only whole 4 x 4 blocks are written.
void atitcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind);

} // namespace engine
