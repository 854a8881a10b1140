#include "engine/renderer/S3tcDecoder.h"

#include "engine/renderer/BlockDecoding.h"

namespace engine {

namespace {

// The 5-bit channels are only shifted; the 6-bit one is replicated.
BlockRgb expand565(uint32_t colour)
{
    return {{int((colour >> 11) & 0x1F) << 3,
             int((colour >> 5) & 0x3F) << 2 | int((colour >> 9) & 3),
             int(colour & 0x1F) << 3}};
}

// Colours and alpha of the 8-byte colour half. DXT3 and DXT5 always use the
// four-colour mode; only DXT1 has the transparent fourth colour.
void decodeS3tcColours(const uint8_t* in, bool alwaysFourColours, uint8_t pixels[16][4])
{
    const uint32_t raw0 = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t raw1 = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    BlockRgb colours[4] = {expand565(raw0), expand565(raw1)};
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
    writeIndexedPixels(in + 4, colours, alphas, pixels);
}

} // namespace

void s3tcDecode(const uint8_t* in, uint8_t* out, int width, int height, int kind)
{
    decodeBlockImage(in, out, width, height, kind, decodeS3tcColours);
}

} // namespace engine
