#pragma once

#include "game/world/World.h"

#include <algorithm>
#include <vector>

namespace game::testing {

// Every object the world's spatial indexes hold: the quadtree's, then the
// position grid's.
inline std::vector<Object*> IndexedObjects(World& world)
{
    std::vector<Object*> objects;
    world.GetQuadtree().Query({-65536.0f, -65536.0f, 0.0f}, {65536.0f, 65536.0f, 0.0f}, objects);
    world.GetActivePositions().CollectAll(-65536.0f, -65536.0f, 65536.0f, 65536.0f, objects);
    return objects;
}

inline bool IsIndexed(World& world, Object* object)
{
    const std::vector<Object*> objects = IndexedObjects(world);
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

} // namespace game::testing
