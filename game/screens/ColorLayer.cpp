#include "game/screens/ColorLayer.h"

#include <algorithm>

namespace {

size_t byteCount(int width, int height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

uint8_t mix(uint8_t layer, double share, double towards)
{
    const double value = (layer / 255.0 * (1.0 - share) + share * towards) * 255.0;
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

} // namespace

StencilPicture TurnStencil(const StencilPicture& picture, int turns)
{
    if (picture.width <= 0 || picture.height <= 0
        || picture.pixels.size() < byteCount(picture.width, picture.height))
        return {};
    StencilPicture turned = picture;
    turned.pixels.resize(byteCount(picture.width, picture.height));
    std::vector<uint8_t> next(turned.pixels.size());
    for (int turn = 0; turn < ((turns % 4) + 4) % 4; ++turn) {
        const int oldW = turned.width;
        const int oldH = turned.height;
        // The new picture is oldH wide and oldW high.
        for (int r = 0; r < oldW; ++r) {
            for (int c = 0; c < oldH; ++c) {
                const size_t from = (static_cast<size_t>(oldH - 1 - c) * oldW + static_cast<size_t>(r)) * 4;
                const size_t to = (static_cast<size_t>(r) * oldH + static_cast<size_t>(c)) * 4;
                std::copy_n(&turned.pixels[from], 4, &next[to]);
            }
        }
        turned.pixels.swap(next);
        turned.width = oldH;
        turned.height = oldW;
    }
    return turned;
}

void PlaceStencil(ColorSlot& slot, int width, int height)
{
    if (slot.x > kColorLayerSide)
        slot.x = kColorLayerSide;
    if (slot.y > kColorLayerSide)
        slot.y = kColorLayerSide;
    if (slot.x + width < 0)
        slot.x = static_cast<int16_t>(-width);
    if (slot.y + height < 0)
        slot.y = static_cast<int16_t>(-height);
}

void BlendStencil(std::vector<uint8_t>& layer, const StencilPicture& stencil, const ColorSlot& slot)
{
    if (layer.size() != kColorLayerBytes || stencil.pixels.size() < byteCount(stencil.width, stencil.height))
        return;
    const uint8_t colour[3] = {slot.red, slot.green, slot.blue};
    for (int j = 0; j < stencil.height; ++j) {
        const int row = slot.y + j;
        if (row < 0 || row >= kColorLayerSide)
            continue;
        for (int i = 0; i < stencil.width; ++i) {
            const int column = slot.x + i;
            const uint8_t alpha = stencil.pixels[(static_cast<size_t>(j) * stencil.width + static_cast<size_t>(i)) * 4 + 3];
            if (alpha == 0 || column < 0 || column >= kColorLayerSide)
                continue;
            uint8_t* pixel =
                &layer[(static_cast<size_t>(kColorLayerSide - 1 - row) * kColorLayerSide + static_cast<size_t>(column)) * 4];
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0) {
                std::copy_n(colour, 3, pixel);
                pixel[3] = alpha;
                continue;
            }
            const double share = alpha / 255.0;
            for (int c = 0; c < 3; ++c)
                pixel[c] = mix(pixel[c], share, colour[c] / 255.0);
            pixel[3] = mix(pixel[3], share, share);
        }
    }
}

std::vector<uint8_t> TintStencil(const StencilPicture& stencil, const ColorSlot& slot)
{
    std::vector<uint8_t> tinted(stencil.pixels);
    for (size_t at = 0; at + 3 < tinted.size(); at += 4) {
        tinted[at] = slot.red;
        tinted[at + 1] = slot.green;
        tinted[at + 2] = slot.blue;
    }
    return tinted;
}
