#include "engine/renderer/S3tcDecoder.h"

#include "engine/renderer/BlockAlpha.h"

#include <cstddef>
#include <cstring>

namespace engine {

namespace {

struct Rgb {
    int c[3];
};

// The 5-bit channels are only shifted; the 6-bit one is replicated.
Rgb expand565(uint32_t colour)
{
    return {{int((colour >> 11) & 0x1F) << 3,
             int((colour >> 5) & 0x3F) << 2 | int((colour >> 9) & 3),
             int(colour & 0x1F) << 3}};
}

Rgb mixThirds(const Rgb& twice, const Rgb& once)
{
    Rgb mixed;
    for (int i = 0; i < 3; ++i)
        mixed.c[i] = (2 * twice.c[i] + once.c[i]) * 21 >> 6;
    return mixed;
}

// Colours and alpha of the 8-byte colour half. DXT3 and DXT5 always use the
// four-colour mode; only DXT1 has the transparent fourth colour.
void decodeColours(const uint8_t* in, bool alwaysFourColours, uint8_t pixels[16][4])
{
    const uint32_t raw0 = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t raw1 = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    Rgb colours[4] = {expand565(raw0), expand565(raw1)};
    int alphas[4] = {255, 255, 255, 255};
    if (alwaysFourColours || raw0 > raw1) {
        colours[2] = mixThirds(colours[0], colours[1]);
        colours[3] = mixThirds(colours[1], colours[0]);
    } else {
        for (int i = 0; i < 3; ++i)
            colours[2].c[i] = (colours[0].c[i] + colours[1].c[i]) >> 1;
        colours[3] = {{0, 0, 0}};
        alphas[3] = 0;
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

void s3tcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind)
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
                decodeColours(block, false, pixels);
            } else {
                decodeColours(block + 8, true, pixels);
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
