/*
 * Decodes block-compressed images. decodeBlockImage walks the whole 4 x 4 blocks and has the
 * caller's colour decoder fill each block's RGBA pixels. For the 16-byte kinds it then overwrites
 * their alpha from the block's alpha half, and it copies the four rows into the output. mixThirds
 * and writeIndexedPixels build and apply a four-entry colour table, and the two alpha decoders
 * match the ones in BlockAlpha.cpp.
 */
#include "engine/renderer/BlockDecoding.h"

#include <cstddef>
#include <cstring>

namespace engine {

namespace {

uint64_t readLittleEndian(const uint8_t* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

BlockRgb mixThirds(const BlockRgb& twice, const BlockRgb& once)
{
    BlockRgb mixed;
    for (int i = 0; i < 3; ++i)
        mixed.c[i] = (2 * twice.c[i] + once.c[i]) * 21 >> 6;
    return mixed;
}

void writeIndexedPixels(const uint8_t* indices, const BlockRgb colours[4], const int alphas[4],
                        uint8_t pixels[16][4])
{
    // Only four bytes are read: sixteen 2-bit indices, pixel 0 in the low two bits.
    const uint32_t bits = uint32_t(readLittleEndian(indices, 4));
    for (int i = 0; i < 16; ++i) {
        const int index = int(bits >> (2 * i)) & 3;
        for (int c = 0; c < 3; ++c)
            pixels[i][c] = uint8_t(colours[index].c[c]);
        pixels[i][3] = uint8_t(alphas[index]);
    }
}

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

void decodeBlockImage(const uint8_t* in, uint8_t* out, int width, int height, int kind,
                      ColourHalfDecoder decodeColours)
{
    // An empty size or any kind other than 1, 3 or 5 leaves out untouched.
    if (width <= 0 || height <= 0 || (kind != 1 && kind != 3 && kind != 5))
        return;
    const size_t blockBytes = kind == 1 ? 8 : 16;
    // The data holds the partial blocks too; step over them.
    const size_t storedAcross = (size_t(width) + 3) / 4;
    // Width 10 stores 3 blocks a row but decodes 2 here; the row stride uses storedAcross, so
    // block 2 is skipped. Rows below height / 4 * 4 are never written either.
    const int across = width / 4;
    const int down = height / 4;
    uint8_t pixels[16][4];
    uint8_t alpha[16];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint8_t* block = in + (size_t(by) * storedAcross + size_t(bx)) * blockBytes;
            if (kind == 1) {
                decodeColours(block, false, pixels);
            } else {
                // The alpha half comes first in 16-byte blocks. The colour decoder is told so, and
                // whatever alpha it writes is replaced just below.
                decodeColours(block + 8, true, pixels);
                if (kind == 3)
                    decodeExplicitAlpha(block, alpha);
                else
                    decodeInterpolatedAlpha(block, alpha);
                for (int i = 0; i < 16; ++i)
                    pixels[i][3] = alpha[i];
            }
            for (int y = 0; y < 4; ++y) {
                // Output rows are width pixels of 4 bytes; block column bx starts at byte bx * 16
                // and each block row copies 16 bytes.
                uint8_t* row = out + ((size_t(by) * 4 + size_t(y)) * size_t(width) + size_t(bx) * 4) * 4;
                std::memcpy(row, pixels[y * 4], 16);
            }
        }
    }
}

} // namespace engine
