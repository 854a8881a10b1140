/*
 * Decodes the 8-byte alpha half of a 4 x 4 block into 16 alpha bytes. The bits are either sixteen
 * 4-bit values, or two end points followed by 3-bit indices into a table built from them. Both
 * read pixel 0 from the lowest bits.
 */
#include "engine/renderer/BlockAlpha.h"

namespace engine {

namespace {

uint64_t readLittleEndian(const uint8_t* p, int bytes)
{
    uint64_t value = 0;
    // The last byte is shifted in first, so p[0] ends in bits 0 to 7.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

void decodeExplicitAlpha(const uint8_t* in, uint8_t alpha[16])
{
    const uint64_t bits = readLittleEndian(in, 8);
    for (int i = 0; i < 16; ++i)
        alpha[i] = uint8_t(((bits >> (4 * i)) & 0xF) * 0x11);
}

void decodeInterpolatedAlpha(const uint8_t* in, uint8_t alpha[16])
{
    const int a0 = in[0];
    const int a1 = in[1];
    int table[8] = {a0, a1};
    // A smaller first end point picks the six-entry mode: four blends in fifths, then fixed 0 and
    // 255.
    if (a0 < a1) {
        for (int i = 1; i <= 4; ++i)
            table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    } else {
        for (int i = 1; i <= 6; ++i)
            table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    const uint64_t indices = readLittleEndian(in + 2, 6);
    for (int i = 0; i < 16; ++i)
        alpha[i] = uint8_t(table[(indices >> (3 * i)) & 7]);
}

} // namespace engine
