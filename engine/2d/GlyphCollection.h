#pragma once

namespace engine {

// Which glyphs a TrueType atlas renders up front.
enum class GlyphCollection : int {
    DYNAMIC = 0,
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,
};

} // namespace engine
