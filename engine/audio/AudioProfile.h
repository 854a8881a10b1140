#pragma once

#include <string>

namespace engine::experimental {

// A named set of playback rules for a group of sounds. The engine keeps a
// map of them by file path, which nothing fills yet.
struct AudioProfile {
    std::string name;
};

} // namespace engine::experimental
