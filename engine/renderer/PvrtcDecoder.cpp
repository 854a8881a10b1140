#include "engine/renderer/PvrtcDecoder.h"

#include "engine/base/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

constexpr int kBlockHeight = 4;
// Modulation weights are in 32nds of the way from colour A to colour B.
constexpr int kFullWeight = 32;
constexpr int kFourLevels[4] = {0, 12, 20, 32};     // 0, 3/8, 5/8, 1
constexpr int kPunchThroughLevels[4] = {0, 16, 16, 32};
constexpr int kPunchThroughIndex = 2;
// In the 2-bit interpolated mode the stored values at (0, 0) and (4, 2) of a
// block lend their low bits to choose how the other pixels are filled.
constexpr int kAverageFlagSample = 0;
constexpr int kDirectionFlagSample = 10;

struct Rgba {
    int c[4];
};

int expand5(uint32_t v) { return int((v << 3) | (v >> 2)); }
int expand4(uint32_t v) { return int((v << 4) | v); }
int expand3(uint32_t v) { return int((v << 5) | (v << 2) | (v >> 1)); }

// Colour A: bit 15 opaque, then RGB 5-5-4 or ARGB 3-4-4-3 in bits 1-14.
Rgba colourA(uint32_t word)
{
    if (word & 0x8000)
        return {{expand5((word >> 10) & 0x1F), expand5((word >> 5) & 0x1F), expand4((word >> 1) & 0xF), 255}};
    return {{expand4((word >> 8) & 0xF), expand4((word >> 4) & 0xF), expand3((word >> 1) & 0x7),
             expand4(((word >> 12) & 0x7) << 1)}};
}

// Colour B: bit 31 opaque, then RGB 5-5-5 or ARGB 3-4-4-4 in bits 16-30.
Rgba colourB(uint32_t word)
{
    if (word & 0x80000000u)
        return {{expand5((word >> 26) & 0x1F), expand5((word >> 21) & 0x1F), expand5((word >> 16) & 0x1F), 255}};
    return {{expand4((word >> 24) & 0xF), expand4((word >> 20) & 0xF), expand4((word >> 16) & 0xF),
             expand4(((word >> 28) & 0x7) << 1)}};
}

class PvrtcLevel {
public:
    PvrtcLevel(const uint8_t* in, bool is2bpp, int width, int height)
        : _in(in)
        , _is2bpp(is2bpp)
        , _blockWidth(is2bpp ? 8 : 4)
        , _blocksAcross(std::max(2, width / _blockWidth))
        , _blocksDown(std::max(2, height / kBlockHeight))
        , _gridWidth(_blocksAcross * _blockWidth)
        , _gridHeight(_blocksDown * kBlockHeight)
        , _twiddledColumns(static_cast<size_t>(_blocksAcross))
        , _twiddledRows(static_cast<size_t>(_blocksDown))
    {
        // The Morton index is the column's bits OR the row's bits: each is
        // worked out once per level instead of once per lookup.
        for (int bx = 0; bx < _blocksAcross; ++bx)
            _twiddledColumns[static_cast<size_t>(bx)] = twiddledIndex(bx, 0);
        for (int by = 0; by < _blocksDown; ++by)
            _twiddledRows[static_cast<size_t>(by)] = twiddledIndex(0, by);
    }

    // One row of pixels. Along a row the colours to upscale change only
    // every block width, and the modulation word only at a block's edge, so
    // each is decoded once per block instead of once per pixel.
    void decodeRow(int y, int width, uint8_t* out) const
    {
        y %= _gridHeight;
        const int py = y - kBlockHeight / 2 + _gridHeight;
        const int colourRow = py / kBlockHeight - _blocksDown;
        const int fy = py % kBlockHeight;
        const int total = _blockWidth * kBlockHeight;
        Corners corners;
        int cornersColumn = 0;
        bool haveCorners = false;
        int wordColumn = -1;
        uint32_t bits = 0;
        bool modeFlag = false;
        for (int x = 0; x < width; ++x, out += 4) {
            const int gx = x % _gridWidth;
            const int px = gx - _blockWidth / 2 + _gridWidth;
            const int colourColumn = px / _blockWidth - _blocksAcross;
            const int fx = px % _blockWidth;
            if (!haveCorners || colourColumn != cornersColumn) {
                loadCorners(colourColumn, colourRow, corners);
                cornersColumn = colourColumn;
                haveCorners = true;
            }
            if (gx / _blockWidth != wordColumn) {
                wordColumn = gx / _blockWidth;
                bits = modulationWord(wordColumn, y / kBlockHeight);
                modeFlag = (colourWord(wordColumn, y / kBlockHeight) & 1) != 0;
            }
            const int weights[4] = {(_blockWidth - fx) * (kBlockHeight - fy), fx * (kBlockHeight - fy),
                                    (_blockWidth - fx) * fy, fx * fy};
            bool punchThrough = false;
            const int weight = modulation(gx, y, bits, modeFlag, punchThrough);
            for (int c = 0; c < 4; ++c) {
                int sumA = 0;
                int sumB = 0;
                for (int i = 0; i < 4; ++i) {
                    sumA += corners.a[i].c[c] * weights[i];
                    sumB += corners.b[i].c[c] * weights[i];
                }
                const int a = (sumA + total / 2) / total;
                const int b = (sumB + total / 2) / total;
                out[c] = uint8_t((a * (kFullWeight - weight) + b * weight + kFullWeight / 2) / kFullWeight);
            }
            if (punchThrough)
                out[3] = 0;
        }
    }

private:
    // The block at (bx, by), wrapped into the grid from at most one grid
    // outside it.
    const uint8_t* block(int bx, int by) const
    {
        bx = bx < 0 ? bx + _blocksAcross : bx >= _blocksAcross ? bx - _blocksAcross : bx;
        by = by < 0 ? by + _blocksDown : by >= _blocksDown ? by - _blocksDown : by;
        const size_t index = _twiddledColumns[static_cast<size_t>(bx)] | _twiddledRows[static_cast<size_t>(by)];
        // Only a power-of-two grid twiddles onto itself; keep others in bounds.
        const size_t count = size_t(_blocksAcross) * size_t(_blocksDown);
        return _in + (index < count ? index : size_t(by) * size_t(_blocksAcross) + size_t(bx)) * 8;
    }

    // Interleaves the block coordinates, y in the lower bit of each pair; the
    // longer side's remaining bits go on top. Column and row bits never
    // overlap, so the index of (bx, by) is that of (bx, 0) OR that of (0, by).
    size_t twiddledIndex(int bx, int by) const
    {
        const int shorter = std::min(_blocksAcross, _blocksDown);
        size_t index = 0;
        int shift = 0;
        int bit = 1;
        for (; bit < shorter; bit <<= 1, shift += 2) {
            if (by & bit)
                index |= size_t(1) << shift;
            if (bx & bit)
                index |= size_t(1) << (shift + 1);
        }
        const int rest = _blocksAcross > _blocksDown ? bx / bit : by / bit;
        return index | size_t(rest) << shift;
    }

    uint32_t modulationWord(int bx, int by) const { return readLittleEndian32(block(bx, by)); }
    uint32_t colourWord(int bx, int by) const { return readLittleEndian32(block(bx, by) + 4); }

    // Colours A and B of the four blocks whose centres surround a pixel:
    // each block's colours sit at its centre pixel and blend bilinearly with
    // its neighbours' towards theirs.
    struct Corners {
        Rgba a[4];
        Rgba b[4];
    };

    void loadCorners(int bx, int by, Corners& corners) const
    {
        const int offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            const uint32_t word = colourWord(bx + offsets[i][0], by + offsets[i][1]);
            corners.a[i] = colourA(word);
            corners.b[i] = colourB(word);
        }
    }

    // The weight of colour B at (x, y) inside the grid, from the modulation
    // bits and mode flag of the pixel's own block.
    int modulation(int x, int y, uint32_t bits, bool modeFlag, bool& punchThrough) const
    {
        const int lx = x % _blockWidth;
        const int ly = y % kBlockHeight;
        if (!_is2bpp) {
            const int value = int(bits >> (2 * (ly * 4 + lx))) & 3;
            if (!modeFlag)
                return kFourLevels[value];
            punchThrough = value == kPunchThroughIndex;
            return kPunchThroughLevels[value];
        }
        if (!modeFlag || ((lx + ly) & 1) == 0)
            return storedModulation(x, y);
        // A pixel between the stored ones: its neighbours across the grid
        // (stored in their blocks, whichever mode those use) are averaged.
        const int left = storedModulation((x + _gridWidth - 1) % _gridWidth, y);
        const int right = storedModulation((x + 1) % _gridWidth, y);
        const int up = storedModulation(x, (y + _gridHeight - 1) % _gridHeight);
        const int down = storedModulation(x, (y + 1) % _gridHeight);
        if ((bits & (1u << (2 * kAverageFlagSample))) == 0)
            return (left + right + up + down + 2) / 4;
        if (bits & (1u << (2 * kDirectionFlagSample)))
            return (up + down + 1) / 2;
        return (left + right + 1) / 2;
    }

    // 2 bits a pixel only: the value held for a pixel itself, either a bit of
    // the direct mode or a 2-bit sample of the interpolated mode.
    int storedModulation(int x, int y) const
    {
        const int bx = x / _blockWidth;
        const int by = y / kBlockHeight;
        const int lx = x % _blockWidth;
        const int ly = y % kBlockHeight;
        const uint32_t bits = modulationWord(bx, by);
        if ((colourWord(bx, by) & 1) == 0)
            return (bits >> (ly * 8 + lx)) & 1 ? kFullWeight : 0;
        const int sample = ly * 4 + lx / 2;
        int value = int(bits >> (2 * sample)) & 3;
        if (sample == kAverageFlagSample || sample == kDirectionFlagSample)
            value = value & 2 ? 3 : 0;
        return kFourLevels[value];
    }

    const uint8_t* _in;
    bool _is2bpp;
    int _blockWidth;
    int _blocksAcross;
    int _blocksDown;
    int _gridWidth;
    int _gridHeight;
    std::vector<size_t> _twiddledColumns;
    std::vector<size_t> _twiddledRows;
};

} // namespace

void pvrtcDecompress(const uint8_t* in, bool is2bpp, int width, int height, uint8_t* out)
{
    if (width <= 0 || height <= 0)
        return;
    const PvrtcLevel level(in, is2bpp, width, height);
    for (int y = 0; y < height; ++y)
        level.decodeRow(y, width, out + size_t(y) * size_t(width) * 4);
}

} // namespace engine
