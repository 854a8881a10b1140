/*
 * Composes a robot's part pictures into one 256 x 256 RGBA buffer. Each call to Apply keeps only
 * the picture's alpha channel as a mask and turns it by the part's quarter turns. It then places
 * the mask at the part's offset and tints it with the part's colour over whatever earlier calls
 * drew. Parts therefore stack in call order, and the caller reads the result through GetPixels.
 */
#include "game/model/PartCanvas.h"

#include <algorithm>

PartCanvas::PartCanvas()
    : _pixels(static_cast<size_t>(kSize) * kSize * 4, 0)
{
}

std::string PartCanvas::PictureName(const std::string& name, int variant)
{
    // Variant 1 gives the bare name; variant 3 of "gear" gives "gearx3".
    return variant == 1 ? name : name + "x" + std::to_string(variant);
}

bool PartCanvas::Apply(const ModelPart& part, const uint8_t* pixels, int width, int height)
{
    // Height is only compared with width. A null picture or a zero side draws nothing and reports
    // false, so the caller can tell that no part was laid.
    if (!pixels || width <= 0 || width != height)
        return false;
    const int side = width;
    // Only the alpha of the picture counts; turned a quarter at a time, the
    // pixel at (x, y) moves to (side - 1 - y, x).
    std::vector<uint8_t> alpha(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            alpha[static_cast<size_t>(y) * side + x] = pixels[(static_cast<size_t>(y) * side + x) * 4 + 3];
    }
    std::vector<uint8_t> turned(alpha.size());
    // The turn count is taken mod 4, so 5 turns act as 1. Each pass writes every cell of turned,
    // so after the swap alpha holds a fully rotated mask.
    for (int turn = 0; turn < part.quarterTurns % 4; ++turn) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                turned[static_cast<size_t>(x) * side + (side - 1 - y)] = alpha[static_cast<size_t>(y) * side + x];
        }
        alpha.swap(turned);
    }
    // Clamping keeps an offset that lies far outside the canvas far enough out that every one of
    // its pixels is skipped below.
    const int offsetX = std::clamp<int>(part.x, -side, kSize);
    const int offsetY = std::clamp<int>(part.y, -side, kSize);
    const uint8_t colour[3] = {part.red, part.green, part.blue};
    for (int k = 0; k < side; ++k) {
        for (int i = 0; i < side; ++i) {
            const uint8_t a = alpha[static_cast<size_t>(k) * side + i];
            const int column = offsetX + i;
            const int row = offsetY + k;
            if (a == 0 || column < 0 || column >= kSize || row < 0 || row >= kSize)
                continue;
            // Part row r lands in canvas row kSize - 1 - r, so a part at y 0 fills from the bottom
            // of the pixel data.
            uint8_t* pixel = &_pixels[(static_cast<size_t>(kSize - 1 - row) * kSize + column) * 4];
            // A fully transparent black cell counts as empty and takes the part's colour and alpha
            // unblended.
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0) {
                pixel[0] = colour[0];
                pixel[1] = colour[1];
                pixel[2] = colour[2];
                pixel[3] = a;
                continue;
            }
            // Otherwise the colour mixes by the mask's alpha: a = 128 over a red of 200, with a
            // part red of 0, gives about 200 * 0.498, roughly 99.
            const float share = a / 255.0f;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(pixel[c] * (1.0f - share) + colour[c] * share);
            pixel[3] = static_cast<uint8_t>(pixel[3] * (1.0f - share) + share * share * 255.0f);
        }
    }
    return true;
}
