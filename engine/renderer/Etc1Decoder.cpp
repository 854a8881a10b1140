/*
 * Decodes ETC1-compressed texture data into 24-bit RGB. etc1DecodeBlock expands one 8-byte block
 * into a 4 x 4 pixel array. etc1DecodeImage walks the blocks in row order, decodes each into a
 * scratch array and copies only the pixels inside the image, so partial blocks at the right and
 * bottom edges are cropped.
 */
#include "engine/renderer/Etc1Decoder.h"

#include "engine/base/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace engine {

namespace {

// A row is chosen by a sub-block's 3-bit table codeword and a column by the pixel's 2-bit index;
// (high >> 5) & 7 picks the first sub-block's row and (high >> 2) & 7 the second's.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},
    {5, 17, -5, -17},
    {9, 29, -9, -29},
    {13, 42, -13, -42},
    {18, 60, -18, -60},
    {24, 80, -24, -80},
    {33, 106, -33, -106},
    {47, 183, -47, -183},
};

// Signed offset, indexed by the raw 3 delta bits, added to the first base colour's 5-bit channel
// in differential mode.
constexpr int kColourDelta[8] = {0, 1, 2, 3, -4, -3, -2, -1};

constexpr unsigned kBlockBytes = 8;
constexpr unsigned kBlockPixelBytes = 4 * 4 * 3;

uint8_t clampToByte(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

void etc1DecodeBlock(const uint8_t* in, uint8_t* out)
{
    // Both words are read big-endian: the high word carries base colours, codewords and the diff
    // and flip bits, and the low word carries the per-pixel indices.
    const uint32_t high = readBigEndian32(in);
    const uint32_t low = readBigEndian32(in + 4);
    const bool differential = (high & 2) != 0;
    const bool flipped = (high & 1) != 0;

    // Red, green and blue sit in consecutive bytes of the high word.
    int base[2][3];
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 8 * channel;
        if (differential) {
            const int first = int(high >> (27 - shift)) & 0x1F;
            // Out of range sums are not valid ETC1; wrap them rather than read past the table.
            const int second = (first + kColourDelta[(high >> (24 - shift)) & 7]) & 0x1F;
            // A 5-bit channel becomes 8 bits by repeating its top three bits: 0x1F gives 0xFF,
            // 0x10 gives 0x84.
            base[0][channel] = (first << 3) | (first >> 2);
            base[1][channel] = (second << 3) | (second >> 2);
        } else {
            const int first = int(high >> (28 - shift)) & 0xF;
            const int second = int(high >> (24 - shift)) & 0xF;
            // A 4-bit channel is doubled into a byte: 0xA gives 0xAA.
            base[0][channel] = (first << 4) | first;
            base[1][channel] = (second << 4) | second;
        }
    }
    const int* table[2] = {kModifiers[(high >> 5) & 7], kModifiers[(high >> 2) & 7]};

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Without flip the block splits into left and right 2 x 4 halves; with flip it splits
            // into top and bottom 4 x 2 halves.
            const int subBlock = flipped ? (y >= 2) : (x >= 2);
            // Pixel indices run down the columns.
            const int bit = x * 4 + y;
            // The index's high bit comes from the upper 16 bits of low and its low bit from the
            // lower 16; pixel (x 1, y 2) uses bit 6, so bits 22 and 6.
            const int index = int((low >> (bit + 16)) & 1) << 1 | int((low >> bit) & 1);
            const int modifier = table[subBlock][index];
            // Output is row-major, 3 bytes per pixel and 12 bytes per block row.
            uint8_t* pixel = out + (y * 4 + x) * 3;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = clampToByte(base[subBlock][channel] + modifier);
        }
    }
}

int etc1DecodeImage(const uint8_t* in, uint8_t* out, unsigned width, unsigned height, unsigned stride)
{
    uint8_t block[kBlockPixelBytes];
    for (unsigned y = 0; y < height; y += 4) {
        // The input advances one block per 4 columns. A 6 x 6 image reads 2 x 2 blocks, and each
        // right or bottom block copies only 2 rows or 2 pixels.
        const unsigned rows = std::min(4u, height - y);
        for (unsigned x = 0; x < width; x += 4) {
            etc1DecodeBlock(in, block);
            in += kBlockBytes;
            const unsigned columns = std::min(4u, width - x);
            for (unsigned row = 0; row < rows; ++row)
                std::memcpy(out + size_t(y + row) * stride + size_t(x) * 3, block + row * 12, columns * 3);
        }
    }
    return 0;
}

} // namespace engine
