/*
 * Tracks which window pixels this frame's labels have taken, one bit each, so a label is placed
 * only where it overlaps none. Allocate sizes the bits, Clear frees them all, and TryReserve tests
 * then marks a rectangle in two passes so a failed test marks nothing.
 */
#include "game/render3d/LabelMask.h"

#include <algorithm>

namespace {

// Bytes past the last pixel's, as the mask has always had them.
constexpr int64_t kSpareBytes = 8;

} // namespace

void LabelMask::Allocate(int32_t width, int32_t height)
{
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    // Eight spare bytes past width × height / 8: a 10 × 3 mask has 30 bits, 3 whole bytes, 11 in
    // all.
    _bits.assign(static_cast<size_t>(static_cast<int64_t>(_width) * _height / 8 + kSpareBytes), 0);
}

void LabelMask::Clear()
{
    std::fill(_bits.begin(), _bits.end(), 0);
}

bool LabelMask::TryReserve(LabelRect& rect)
{
    rect.x = std::max(rect.x, 0);
    rect.y = std::max(rect.y, 0);
    if (rect.x >= _width || rect.y >= _height)
        return false;
    rect.width = std::min(rect.width, _width - rect.x);
    rect.height = std::min(rect.height, _height - rect.y);

    // Runs that start on a byte boundary with 8 pixels to go are handled a
    // byte at a time, the other pixels bit by bit.
    const auto visit = [&](auto&& wholeByte, auto&& oneBit) {
        for (int32_t row = 0; row < rect.height; ++row) {
            int64_t bit = rect.x + static_cast<int64_t>(rect.y + row) * _width;
            int32_t left = rect.width;
            while (left > 0) {
                // With x = 6 and width 10, bits 6 and 7 go one by one, then bit 8 starts a byte
                // with 8 left and is handled whole.
                if (bit % 8 == 0 && left >= 8) {
                    if (!wholeByte(_bits[static_cast<size_t>(bit / 8)]))
                        return false;
                    bit += 8;
                    left -= 8;
                } else {
                    if (!oneBit(_bits[static_cast<size_t>(bit / 8)], static_cast<uint8_t>(1u << (bit % 8))))
                        return false;
                    ++bit;
                    --left;
                }
            }
        }
        return true;
    };
    const bool free = visit([](uint8_t byte) { return byte == 0; },
                            [](uint8_t byte, uint8_t mask) { return (byte & mask) == 0; });
    if (!free)
        return false;
    // Reached only when every pixel tested free.
    visit(
        [](uint8_t& byte) {
            byte = 0xFF;
            return true;
        },
        [](uint8_t& byte, uint8_t mask) {
            byte |= mask;
            return true;
        });
    return true;
}
