#pragma once

#include <cstdlib>
#include <memory>

namespace engine {

// Owns a byte buffer from malloc (the engine hands such buffers to Image and
// Data, which free them), so early returns cannot leak it.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace engine
