#pragma once

#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

// The batching key of a quad or triangles command: 32-bit xxHash (seed 0) of
// the program name, the texture name and the two blend factors as four
// little-endian 32-bit integers. Equal keys may share one draw call.
uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend);

} // namespace engine
