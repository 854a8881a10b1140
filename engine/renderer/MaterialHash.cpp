#include "engine/renderer/MaterialHash.h"

#include <xxhash.h>

namespace engine {

namespace {

void putLittleEndian(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

} // namespace

uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend)
{
    uint8_t key[16];
    putLittleEndian(key, program);
    putLittleEndian(key + 4, texture);
    putLittleEndian(key + 8, blend.src);
    putLittleEndian(key + 12, blend.dst);
    return XXH32(key, sizeof(key), 0);
}

} // namespace engine
