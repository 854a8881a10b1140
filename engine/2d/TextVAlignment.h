#pragma once

namespace engine {

// Vertical placement of a text block; stored and compared as integers.
enum class TextVAlignment : int {
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

} // namespace engine
