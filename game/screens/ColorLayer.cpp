/*
 * Pixel work behind the colour screen: stencil pictures (RGBA, rows top first) are turned in
 * quarter steps, scanned for runs of visible pixels, positioned, blended onto a 256 x 256 layer
 * whose rows run bottom-up, or tinted for the selected preview. A picture is used only when its
 * pixel buffer covers width x height x 4 bytes, and the runs FindStencilRuns finds let
 * BlendStencil skip transparent pixels.
 */
#include "game/screens/ColorLayer.h"

#include <algorithm>
#include <array>

namespace {

size_t byteCount(int width, int height)
{
    // Width and height are widened to size_t before multiplying, so large sizes do not overflow
    // int.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// Moves a layer byte towards the target by share. Example: layer 200, alpha 128 (share about
// 0.502) and target 0 give 200 x 127 / 255 = 99.6, truncated to 99; the value is clamped into
// 0..255 before the cast.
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
    // Bytes beyond width x height x 4 are dropped; the size stays the same across turns because W
    // x H does not change, so next can be swapped in each time.
    turned.pixels.resize(byteCount(picture.width, picture.height));
    std::vector<uint8_t> next(turned.pixels.size());
    // The count is brought into 0..3 even when negative: -1 gives 3, 5 gives 1.
    for (int turn = 0; turn < ((turns % 4) + 4) % 4; ++turn) {
        const int oldW = turned.width;
        const int oldH = turned.height;
        // The new picture is oldH wide and oldW high.
        for (int r = 0; r < oldW; ++r) {
            for (int c = 0; c < oldH; ++c) {
                // Example: a 3 x 2 picture becomes 2 x 3, and the new pixel at row 0, column 0
                // comes from old row 1, column 0, so the old first column read from the bottom
                // becomes the new first row.
                const size_t from = (static_cast<size_t>(oldH - 1 - c) * oldW + static_cast<size_t>(r)) * 4;
                const size_t to = (static_cast<size_t>(r) * oldH + static_cast<size_t>(c)) * 4;
                std::copy_n(&turned.pixels[from], 4, &next[to]);
            }
        }
        turned.pixels.swap(next);
        turned.width = oldH;
        turned.height = oldW;
    }
    // Runs are found after the last turn because they depend on the final width and layout.
    turned.runs = FindStencilRuns(turned);
    return turned;
}

std::vector<StencilRun> FindStencilRuns(const StencilPicture& picture)
{
    std::vector<StencilRun> runs;
    if (picture.width <= 0 || picture.height <= 0
        || picture.pixels.size() < byteCount(picture.width, picture.height))
        return runs;
    for (int row = 0; row < picture.height; ++row) {
        // Points at the alpha byte of the row's first pixel; pixel n's alpha lies 4 n bytes
        // further on.
        const uint8_t* alpha = &picture.pixels[static_cast<size_t>(row) * static_cast<size_t>(picture.width) * 4 + 3];
        int column = 0;
        // Example: a row with alphas 0, 5, 5, 0, 7 gives runs {row, 1, 3} and {row, 4, 5}; a row
        // with no visible pixel gives none.
        while (column < picture.width) {
            while (column < picture.width && alpha[static_cast<size_t>(column) * 4] == 0)
                ++column;
            const int first = column;
            while (column < picture.width && alpha[static_cast<size_t>(column) * 4] != 0)
                ++column;
            if (column > first)
                runs.push_back({row, first, column});
        }
    }
    return runs;
}

void PlaceStencil(ColorSlot& slot, int width, int height)
{
    // Example: x = 300 becomes 256; with width 40, x = -100 becomes -40, leaving the stencil just
    // off the left edge. A stencil partly over the layer is not moved.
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
    // The layer must be exactly 256 x 256 x 4 bytes and the stencil's pixels must cover its size.
    if (layer.size() != kColorLayerBytes || stencil.pixels.size() < byteCount(stencil.width, stencil.height))
        return;
    const uint8_t colour[3] = {slot.red, slot.green, slot.blue};
    // The mix depends only on the layer's value once the stencil's alpha is
    // known: each result is worked out by the formula on first use and kept
    // for the rest of the stencil, per alpha, channel and value.
    using Results = std::array<int16_t, 4 * 256>;
    // resultsOf maps an alpha to its table in results, -1 meaning no table yet; inside a table -1
    // marks a value not yet worked out, and int16_t holds both -1 and 0..255.
    std::array<int16_t, 256> resultsOf;
    resultsOf.fill(-1);
    std::vector<Results> results;
    const auto mixed = [&](uint8_t alpha, size_t channel, uint8_t value) {
        if (resultsOf[alpha] < 0) {
            resultsOf[alpha] = static_cast<int16_t>(results.size());
            results.emplace_back().fill(-1);
        }
        int16_t& result = results[static_cast<size_t>(resultsOf[alpha])][channel * 256 + value];
        if (result < 0) {
            const double share = alpha / 255.0;
            // Colour channels move towards the slot's colour, the alpha channel towards the share
            // itself. Example for alpha: layer alpha 255 under stencil alpha 128 gives 127 +
            // 64.25, stored as 191.
            result = mix(value, share, channel < 3 ? colour[channel] / 255.0 : share);
        }
        return static_cast<uint8_t>(result);
    };
    // found is filled only when the stencil has no runs of its own; the loop reads whichever list
    // applies.
    const std::vector<StencilRun> found = stencil.runs.empty() ? FindStencilRuns(stencil) : std::vector<StencilRun>();
    for (const StencilRun& run : stencil.runs.empty() ? found : stencil.runs) {
        const int row = slot.y + run.row;
        // Rows that land outside the layer and runs outside the stencil's rows are skipped.
        if (row < 0 || row >= kColorLayerSide || run.row < 0 || run.row >= stencil.height)
            continue;
        const uint8_t* source = &stencil.pixels[static_cast<size_t>(run.row) * static_cast<size_t>(stencil.width) * 4];
        // Example: y = 10 and run row 5 land on layer row 15, stored at row 240 from the start
        // because the layer runs bottom-up.
        uint8_t* target = &layer[static_cast<size_t>(kColorLayerSide - 1 - row) * kColorLayerSide * 4];
        // Columns are clipped so slot.x + i stays within 0..255: with slot.x = -3 the first column
        // is at least 3, with slot.x = 250 the columns stay below 6.
        const int first = std::max({0, -slot.x, run.first});
        const int last = std::min({stencil.width, kColorLayerSide - slot.x, run.end});
        for (int i = first; i < last; ++i) {
            const uint8_t alpha = source[static_cast<size_t>(i) * 4 + 3];
            if (alpha == 0)
                continue;
            uint8_t* pixel = target + static_cast<size_t>(slot.x + i) * 4;
            // A layer pixel whose four bytes are all zero is taken as untouched and is overwritten
            // instead of mixed.
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0) {
                std::copy_n(colour, 3, pixel);
                pixel[3] = alpha;
                continue;
            }
            for (size_t c = 0; c < 4; ++c)
                pixel[c] = mixed(alpha, c, pixel[c]);
        }
    }
}

std::vector<uint8_t> TintStencil(const StencilPicture& stencil, const ColorSlot& slot)
{
    std::vector<uint8_t> tinted(stencil.pixels);
    // A trailing partial pixel, if any, keeps its copied bytes.
    for (size_t at = 0; at + 3 < tinted.size(); at += 4) {
        tinted[at] = slot.red;
        tinted[at + 1] = slot.green;
        tinted[at + 2] = slot.blue;
    }
    return tinted;
}
