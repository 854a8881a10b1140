#pragma once

#include <cstdint>
#include <string>

// The image list as nations and the render settings use it: one picture or
// a ";"-separated sequence with a frame period. The image lists of the
// toolkit replace this file; until then a list only remembers what it was
// asked to load and how it was coloured.
class ImageList {
public:
    static constexpr int32_t kDefaultFramePeriod = 300;

    // The pictures of the names.
    void Load(const std::string& names);
    // The pictures named by entry n (1-based) of the interface's Shaders list.
    void LoadResource(int32_t n);
    void Clear();
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    bool Empty() const { return loadedNames.empty() && loadedResource == 0; }

    int32_t framePeriod = kDefaultFramePeriod;

    // What the list was asked for: the names of Load, the entry of
    // LoadResource (0 for none), the colour (white until set).
    std::string loadedNames;
    int32_t loadedResource = 0;
    uint8_t color[3] = {255, 255, 255};
};
