#pragma once

#include "game/model/Nation.h"

#include <cstdint>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

// The nations of the game, loaded from "worlds/Nations.xml" on the first
// world load and kept by the world manager.
class NationList {
public:
    // Replaces the nations with the element's "Nation" children. An absent
    // "Id" repeats the previous nation's (0 for the first), absent texts are
    // empty. Friends name nations; a name refers to the first nation of that
    // name, unknown names are ignored. A null element empties the list.
    void Load(const tinyxml2::XMLElement* nationList);
    // The nation at a 0-based position; null outside the list.
    Nation* GetNation(int32_t position);
    // Lets every nation's pictures go (leaving the game).
    void FreeImages();

    bool Empty() const { return _nations.empty(); }
    size_t Size() const { return _nations.size(); }

private:
    std::vector<Nation> _nations;
};
