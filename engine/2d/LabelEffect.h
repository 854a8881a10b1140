#pragma once

namespace engine {

// The look of a label's glyphs; stored and compared as integers. A label
// holds one of NORMAL, OUTLINE and GLOW at a time (its shadow is a flag of
// its own); ALL is only an argument of Label::disableEffect.
enum class LabelEffect : int {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ALL = 4,
};

} // namespace engine
