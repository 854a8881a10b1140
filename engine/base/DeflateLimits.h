#pragma once

#include <cstddef>

namespace engine {

// Deflate codes at most 258 bytes in 2 bits, so no stream unpacks to more
// than 1032 times its own length: a size announced beyond that is refused
// before anything is allocated for it.
constexpr size_t kMaxDeflateRatio = 1032;

} // namespace engine
