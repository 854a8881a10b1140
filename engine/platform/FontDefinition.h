#pragma once

#include "engine/2d/TextHAlignment.h"
#include "engine/2d/TextVAlignment.h"
#include "engine/math/Size.h"
#include "engine/platform/FontShadow.h"
#include "engine/platform/FontStroke.h"
#include "engine/renderer/Color3B.h"

#include <cstdint>
#include <string>

namespace engine {

// How a text is to be drawn in a system font. Font size and dimensions are in
// points as labels fill them; the texture scales a copy to pixels before it is
// rendered. Shadow and stroke are carried along but not drawn by the
// system-font renderer.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // 0 for a width or height means "as large as the text".
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    uint8_t fontAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace engine
