#pragma once

namespace engine {

// Horizontal placement of text lines; stored and compared as integers.
enum class TextHAlignment : int {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

} // namespace engine
