#pragma once

#include "game/world/ResourceListStandIn.h"

// The world resource registry ("worlds/Resources.xml") as the client load
// and "destroy_game" reach it: five lists (models, materials, flares,
// particle effects, sounds). The registry replaces this file.
class ResourceRegistry {
public:
    static constexpr int kListCount = 5;
    // The flare list holds no loadable resources.
    static constexpr int kFlareList = 2;

    void Load() { ++loadCalls; }
    ResourceList lists[kListCount];
    int loadCalls = 0;
};

// The registry the game reads; set by the client load, null otherwise.
void SetResourceRegistry(ResourceRegistry* registry);
ResourceRegistry* GetResourceRegistry();
