/*
 * Packs the material's GL names, blend factors and optional vec4 uniforms into byte arrays, in
 * little-endian order whatever the host order, and hashes them with XXH32. Each uniform is hashed
 * in turn, seeded with the hash so far, so the order of the uniforms changes the key.
 */
#include "engine/renderer/MaterialHash.h"

#include <xxhash.h>

#include <cstring>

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

uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend, const GLint* locations,
                      const Color4F* values, int count)
{
    uint32_t hash = materialHash(program, texture, blend);
    for (int i = 0; i < count; ++i) {
        uint8_t key[20];
        putLittleEndian(key, static_cast<uint32_t>(locations[i]));
        const float channels[4] = {values[i].r, values[i].g, values[i].b, values[i].a};
        for (int c = 0; c < 4; ++c) {
            uint32_t bits = 0;
            // The float's bit pattern is copied, so 0.0 and -0.0 give different keys.
            std::memcpy(&bits, &channels[c], sizeof(bits));
            putLittleEndian(key + 4 + c * 4, bits);
        }
        hash = XXH32(key, sizeof(key), hash);
    }
    return hash;
}

} // namespace engine
