#pragma once

#include <string>
#include <vector>

// One numbered list of resource names, loaded on first use.
struct ResourceEntry {
    std::string name;
    // 0 until the entry is loaded.
    int handle = 0;
};

class ResourceList {
public:
    std::vector<ResourceEntry> entries;
};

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
