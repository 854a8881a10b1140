#pragma once

#include <cstdint>

namespace engine {

// What the S3TC and ATC decoders share: 4 x 4 blocks of 8 bytes (colour
// only) or 16 bytes (an alpha half, then the colour half), a four-entry
// colour table indexed by 2 bits a pixel, and the two alpha encodings.

struct BlockRgb {
    int c[3];
};

// (2 twice + once) x 21 >> 6 per channel.
BlockRgb mixThirds(const BlockRgb& twice, const BlockRgb& once);

// Writes the 16 pixels of a block from its table and the 32 bits of 2-bit
// indices at `indices` (row by row, low bits first).
void writeIndexedPixels(const uint8_t* indices, const BlockRgb colours[4], const int alphas[4],
                        uint8_t pixels[16][4]);

// Four bits a pixel, low nibble first, scaled by 17.
void decodeExplicitAlpha(const uint8_t* in, uint8_t alpha[16]);

// Two end points and a 3-bit index a pixel into their eight-entry table.
void decodeInterpolatedAlpha(const uint8_t* in, uint8_t alpha[16]);

// Fills the 16 pixels of a block from its colour half; hasAlphaHalf is true
// for the 16-byte kinds.
using ColourHalfDecoder = void (*)(const uint8_t* colourHalf, bool hasAlphaHalf, uint8_t pixels[16][4]);

// Walks a level's whole blocks (kind 1: colour only, 3: explicit alpha,
// 5: interpolated alpha) into 32-bit pixels, rows width x 4 bytes long.
// Partial blocks at the edges are stepped over and not written.
void decodeBlockImage(const uint8_t* in, uint8_t* out, int width, int height, int kind,
                      ColourHalfDecoder decodeColours);

} // namespace engine
