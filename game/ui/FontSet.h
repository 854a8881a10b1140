#pragma once

#include <cstdint>
#include <string>

// A font file of a font list entry, with the values stored beside it (only
// the file is used to draw).
struct FontInfo {
    std::string name;
    int32_t weight = 1;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t strikeOut = 0;
};

// A font (0-based index in the font list) and a size.
struct FontChoice {
    int32_t font = 0;
    int32_t size = 0;

    bool operator==(const FontChoice&) const = default;
};

// One font and size per screen class: below 700 pixels high, up to 999,
// and above.
struct FontSet {
    FontChoice sd;
    FontChoice hd;
    FontChoice fullhd;
};
