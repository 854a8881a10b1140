/*
 * Decodes ATC textures by handing the image to the shared block walker, with decodeAtitcColours as
 * the colour step for each block. That step reads two little-endian 16-bit endpoint colours and
 * widens them to 8 bits per channel. It then builds a four-entry palette, and the index bytes that
 * follow pick each pixel's colour and alpha.
 */
#include "engine/renderer/AtitcDecoder.h"

#include "engine/renderer/BlockDecoding.h"

namespace engine {

namespace {

// Colour 0: 15 bits, its middle field read from bits 4-9.
BlockRgb expandFirst(uint32_t colour)
{
    // The middle field's top two bits fill its low bits, so 63 becomes 255, while the outer fields
    // are only shifted, so 31 becomes 248; bit 15 is not part of the colour.
    return {{int(colour & 0x1F) << 3,
             int((colour >> 4) & 0x3F) << 2 | int((colour >> 8) & 3),
             int((colour >> 10) & 0x1F) << 3}};
}

BlockRgb expandSecond(uint32_t colour)
{
    return {{int(colour & 0x1F) << 3,
             int((colour >> 5) & 0x3F) << 2 | int((colour >> 9) & 3),
             int((colour >> 11) & 0x1F) << 3}};
}

// Colour 0 less a quarter of colour 1, unclamped: bytes 0 and 2 share one
// word, so a borrow out of byte 0 takes one from byte 2.
BlockRgb subtractQuarter(const BlockRgb& from, const BlockRgb& quartered)
{
    // Example: 0, _, 8 less a quarter of 8, _, 0 gives the word 0x00080000 minus 2, which is
    // 0x0007FFFE, masked to channels 254 and 7.
    const uint32_t outer = uint32_t(from.c[0]) | uint32_t(from.c[2]) << 16;
    const uint32_t outerQuarter = uint32_t(quartered.c[0] >> 2) | uint32_t(quartered.c[2] >> 2) << 16;
    const uint32_t outerResult = (outer - outerQuarter) & 0x00FF00FF;
    const uint32_t middle = (uint32_t(from.c[1]) << 8) - (uint32_t(quartered.c[1] >> 2) << 8);
    return {{int(outerResult & 0xFF), int((middle >> 8) & 0xFF), int(outerResult >> 16)}};
}

void decodeAtitcColours(const uint8_t* in, bool /*hasAlphaHalf*/, uint8_t pixels[16][4])
{
    const uint32_t raw0 = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t raw1 = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    const BlockRgb first = expandFirst(raw0);
    const BlockRgb second = expandSecond(raw1);
    BlockRgb colours[4];
    int alphas[4] = {255, 255, 255, 255};
    // Bit 15 of the first word picks the palette: when set, index 0 is transparent black and index
    // 1 is the difference.
    if (raw0 & 0x8000) {
        colours[0] = {{0, 0, 0}};
        alphas[0] = 0;
        colours[1] = subtractQuarter(first, second);
        colours[2] = first;
        colours[3] = second;
    } else {
        colours[0] = first;
        colours[1] = mixThirds(first, second);
        colours[2] = mixThirds(second, first);
        colours[3] = second;
    }
    writeIndexedPixels(in + 4, colours, alphas, pixels);
}

} // namespace

void atitcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind)
{
    decodeBlockImage(in, out, width, height, kind, decodeAtitcColours);
}

} // namespace engine
