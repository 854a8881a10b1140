#include "engine/renderer/AtitcDecoder.h"

#include "engine/renderer/BlockAlpha.h"

#include <cstddef>
#include <cstring>

namespace engine {

namespace {

struct Rgb {
    int c[3];
};

// Colour 0: 15 bits, its middle field read from bits 4-9.
Rgb expandFirst(uint32_t colour)
{
    return {{int(colour & 0x1F) << 3,
             int((colour >> 4) & 0x3F) << 2 | int((colour >> 8) & 3),
             int((colour >> 10) & 0x1F) << 3}};
}

Rgb expandSecond(uint32_t colour)
{
    return {{int(colour & 0x1F) << 3,
             int((colour >> 5) & 0x3F) << 2 | int((colour >> 9) & 3),
             int((colour >> 11) & 0x1F) << 3}};
}

Rgb mixThirds(const Rgb& twice, const Rgb& once)
{
    Rgb mixed;
    for (int i = 0; i < 3; ++i)
        mixed.c[i] = (2 * twice.c[i] + once.c[i]) * 21 >> 6;
    return mixed;
}

// Colour 0 less a quarter of colour 1, unclamped: bytes 0 and 2 share one
// word, so a borrow out of byte 0 takes one from byte 2.
Rgb subtractQuarter(const Rgb& from, const Rgb& quartered)
{
    const uint32_t outer = uint32_t(from.c[0]) | uint32_t(from.c[2]) << 16;
    const uint32_t outerQuarter = uint32_t(quartered.c[0] >> 2) | uint32_t(quartered.c[2] >> 2) << 16;
    const uint32_t outerResult = (outer - outerQuarter) & 0x00FF00FF;
    const uint32_t middle = (uint32_t(from.c[1]) << 8) - (uint32_t(quartered.c[1] >> 2) << 8);
    return {{int(outerResult & 0xFF), int((middle >> 8) & 0xFF), int(outerResult >> 16)}};
}

void decodeColours(const uint8_t* in, uint8_t pixels[16][4])
{
    const uint32_t raw0 = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t raw1 = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    const Rgb first = expandFirst(raw0);
    const Rgb second = expandSecond(raw1);
    Rgb colours[4];
    int alphas[4] = {255, 255, 255, 255};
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
    const uint32_t indices = uint32_t(in[4]) | uint32_t(in[5]) << 8 | uint32_t(in[6]) << 16 | uint32_t(in[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        const int index = int(indices >> (2 * i)) & 3;
        for (int c = 0; c < 3; ++c)
            pixels[i][c] = uint8_t(colours[index].c[c]);
        pixels[i][3] = uint8_t(alphas[index]);
    }
}

} // namespace

void atitcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind)
{
    if (width <= 0 || height <= 0 || (kind != 1 && kind != 3 && kind != 5))
        return;
    const size_t blockBytes = kind == 1 ? 8 : 16;
    // The data holds the partial blocks too; step over them.
    const size_t storedAcross = (size_t(width) + 3) / 4;
    const int across = width / 4;
    const int down = height / 4;
    uint8_t pixels[16][4];
    uint8_t alpha[16];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint8_t* block = in + (size_t(by) * storedAcross + size_t(bx)) * blockBytes;
            if (kind == 1) {
                decodeColours(block, pixels);
            } else {
                decodeColours(block + 8, pixels);
                if (kind == 3)
                    decodeExplicitAlpha(block, alpha);
                else
                    decodeInterpolatedAlpha(block, alpha);
                for (int i = 0; i < 16; ++i)
                    pixels[i][3] = alpha[i];
            }
            for (int y = 0; y < 4; ++y) {
                uint8_t* row = out + ((size_t(by) * 4 + size_t(y)) * size_t(width) + size_t(bx) * 4) * 4;
                std::memcpy(row, pixels[y * 4], 16);
            }
        }
    }
}

} // namespace engine
