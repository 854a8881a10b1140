#pragma once

namespace engine {

// Where one glyph lies in its atlas page and how it is placed on the line.
// Copied by value.
struct FontLetterDefinition {
    // Top-left of the glyph rectangle in its page, points.
    float U = 0.0f;
    float V = 0.0f;
    // Points.
    float width = 0.0f;
    float height = 0.0f;
    // Pixels: from the pen position and from the line top to the
    // rectangle's top-left corner.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Page number.
    int textureID = 0;
    bool validDefinition = false;
    // Pixels.
    int xAdvance = 0;
};

} // namespace engine
