#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One stencil of the colour scheme being edited.
struct ColorSlot {
    // Prototype id of the stencil item; 0 for a deleted entry.
    uint32_t stencil = 0;
    // Handle of the inventory item the stencil was dropped from; 0 for a
    // stencil of the robot's own colour list.
    uint32_t item = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // The top-left corner on the layer, in layer pixels.
    int16_t x = 0;
    int16_t y = 0;
    // Quarter turns, 0..3.
    uint8_t turns = 0;
    // Size variant of the stencil picture, 1 for the base picture.
    uint8_t size = 1;
};

// A run of pixels of one stencil row whose alpha is not 0: columns first
// to end (not included).
struct StencilRun {
    int row = 0;
    int first = 0;
    int end = 0;
};

// An RGBA picture, 4 bytes a pixel, rows top first, with the runs of its
// visible pixels once found (FindStencilRuns).
struct StencilPicture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::vector<StencilRun> runs;
};

// The runs of the picture's pixels whose alpha is not 0, row by row.
std::vector<StencilRun> FindStencilRuns(const StencilPicture& picture);

// The composed layer: 256 x 256 RGBA pixels whose rows run bottom-up.
constexpr int kColorLayerSide = 256;
constexpr size_t kColorLayerBytes = static_cast<size_t>(kColorLayerSide) * kColorLayerSide * 4;

// The picture turned a quarter turn `turns` times (taken modulo 4): one turn
// puts the old pixel at row H-1-c, column r at the new row r, column c, so a
// picture of W x H becomes H x W. The result's runs are found. Empty for a
// picture whose pixels do not cover its size.
StencilPicture TurnStencil(const StencilPicture& picture, int turns);

// The position rule, stored back into the slot: x and y above 256 become
// 256, and a stencil wholly left of or above the layer is pulled back to
// touch it (x = -width, y = -height).
void PlaceStencil(ColorSlot& slot, int width, int height);

// Lays the (turned) stencil over the layer at the slot's position: a pixel
// whose alpha is not 0 and that falls inside the layer lands on layer row
// 255 - (y + row). An untouched layer pixel takes the slot's colour and the
// stencil's alpha; any other mixes towards the slot's colour by that alpha.
// The stencil's own colour channels are not used. The picture's runs are
// used when it has them, else found here. A layer of the wrong size is left
// alone.
void BlendStencil(std::vector<uint8_t>& layer, const StencilPicture& stencil, const ColorSlot& slot);

// The stencil with its colour channels replaced by the slot's colour, its
// alpha kept: the picture of the selected stencil.
std::vector<uint8_t> TintStencil(const StencilPicture& stencil, const ColorSlot& slot);
