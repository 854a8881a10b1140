#pragma once

#include "engine/base/Value.h"

namespace engine {

// Where the game's settings store keeps its map between runs.
class DataStoreDelegate {
public:
    virtual ~DataStoreDelegate() = default;

    // Replaces the map's content with the stored settings; false when there
    // is nothing usable to read (the map is then left as it was).
    virtual bool load(ValueMap& values) = 0;
    // Writes the whole map; false when it could not be written.
    virtual bool save(const ValueMap& values) = 0;
};

} // namespace engine
