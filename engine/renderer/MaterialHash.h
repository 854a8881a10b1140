#pragma once

#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

// The batching key of a quad or triangles command: 32-bit xxHash (seed 0) of
// the program name, the texture name and the two blend factors as four
// little-endian 32-bit integers. Equal keys may share one draw call.
uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend);

// The same key extended by vec4 uniforms the material sets: each uniform's
// location and the bits of its four floats as five little-endian 32-bit
// integers, hashed with the key so far as seed.
uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend, const GLint* locations,
                      const Color4F* values, int count);

} // namespace engine
