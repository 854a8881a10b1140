#pragma once

#include "engine/2d/GlyphCollection.h"

#include <string>

namespace engine {

// The configuration of a TrueType label: which file, at which size, with
// which glyphs and effects. Copied by value.
struct TTFConfig {
    TTFConfig(const std::string& filePath = {}, int size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC)
        : fontFilePath(filePath)
        , fontSize(size)
        , glyphs(glyphCollection)
    {
    }

    std::string fontFilePath;
    int fontSize = 12; // points
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // Borrowed; read only with GlyphCollection::CUSTOM.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0; // pixels
};

} // namespace engine
