#pragma once

#include "engine/math/Rect.h"

#include <string>

namespace engine {

class Image;

// Reads the border marks of a nine-patch picture (an image whose name ends
// in ".9.png"): the opaque run in the top row and in the left column give
// the stretchable middle. Parses the whole image or one frame of a sprite
// sheet, which may be stored rotated. The image is not owned.
class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    explicit NinePatchImageParser(Image* image);
    virtual ~NinePatchImageParser() = default;

    // Parses a frame of a sprite sheet (in pixels) instead of the whole image.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The cap insets in points; zero when the image is not RGBA8888.
    Rect parseCapInset() const;

    // At least 7 characters ending in ".9.png" (case-sensitive).
    static bool isNinePatchImage(const std::string& path);

private:
    // Alpha of the pixel, 0 outside the image (the scans read one position
    // past the frame).
    int alphaAt(int x, int y) const;
    // Start and end of the first opaque run along a line of `count` + 1
    // positions from (x, y), stepping by (dx, dy).
    void scanLine(int x, int y, int dx, int dy, int count, int* start, int* end) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace engine
