#pragma once

#include "engine/base/Data.h"
#include "engine/platform/FontDefinition.h"

namespace engine {

// What the engine asks of the machine it runs on.
class Device {
public:
    Device() = delete;

    // Renders UTF-8 text in a system font into RGBA pixels (r, g, b, a in
    // memory, rows top down): every pixel has the fill colour, its alpha is
    // the ink's coverage times the definition's alpha. Font size and
    // dimensions are taken in pixels. alignCode: low nibble horizontal
    // (1 left, 2 right, 3 centre), high nibble vertical (1 top, 2 bottom,
    // 3 middle). An empty result when nothing could be drawn or the image
    // would not fit a signed 16-bit size; width, height and
    // hasPremultipliedAlpha are set only with a result.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignCode,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

} // namespace engine
