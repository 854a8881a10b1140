#pragma once

#include <cstdint>
#include <vector>

// A rectangle of window pixels (x to the right, y downward) as the overlays
// reserve it.
struct LabelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One bit per window pixel: the screen space the overhead labels of a frame
// have taken, so that they do not overlap. Pixel (x, y) is bit x + y × width,
// least significant bit first. Owned by the render settings, sized to the
// window when they load.
class LabelMask {
public:
    // Frees the old mask and makes one of width × height / 8 + 8 zero bytes.
    void Allocate(int32_t width, int32_t height);
    // Every pixel free again (each frame's overlays start from here).
    void Clear();
    // Takes the rectangle when none of its pixels is taken: x and y are
    // raised to 0, the size clipped to the mask. Fails, marking nothing, when
    // a pixel is taken or the rectangle starts at or beyond the mask's
    // width or height. The rectangle is left as it was clamped and clipped.
    bool TryReserve(LabelRect& rect);

    int32_t GetWidth() const { return _width; }
    int32_t GetHeight() const { return _height; }
    const std::vector<uint8_t>& GetBytes() const { return _bits; }

private:
    int32_t _width = 0;
    int32_t _height = 0;
    std::vector<uint8_t> _bits;
};
