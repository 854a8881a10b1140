#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The world resource registry as objects and actives reach it: numbered
// lists of model, material, flare, particle-effect and sound names (the
// first entry is 1), loaded on first use through the toolkit. The registry
// of "worlds/Resources.xml" replaces this file.
struct RegistryEntry {
    std::string name;
    // 0 not loaded yet, -1 failed, otherwise the loader's handle.
    int32_t handle = 0;
};

class RegistryList {
public:
    enum Kind : int32_t { kModels = 1, kShaders = 2, kFlares = 3, kEffects = 4, kSounds = 5 };

    explicit RegistryList(int32_t kind)
        : _kind(kind)
    {
    }

    void Add(const std::string& name) { _entries.push_back({name, 0}); }
    // Loads entry n on first use by the list's kind; a model that does not
    // load stays 0 and is tried again, an effect that does not exist becomes
    // -1. False for n outside 1..count and for a failed entry.
    bool Load(int32_t n);
    // The entry after Load; null when that fails.
    RegistryEntry* Get(int32_t n);
    // The name of entry n; null outside 1..count.
    const char* GetName(int32_t n) const;
    int32_t Size() const { return static_cast<int32_t>(_entries.size()); }

private:
    std::vector<RegistryEntry> _entries;
    int32_t _kind;
};

class ResourceRegistry {
public:
    RegistryList& GetModels() { return _models; }
    RegistryList& GetShaders() { return _shaders; }
    RegistryList& GetFlares() { return _flares; }
    RegistryList& GetEffects() { return _effects; }
    RegistryList& GetSounds() { return _sounds; }

private:
    RegistryList _models{RegistryList::kModels};
    RegistryList _shaders{RegistryList::kShaders};
    RegistryList _flares{RegistryList::kFlares};
    RegistryList _effects{RegistryList::kEffects};
    RegistryList _sounds{RegistryList::kSounds};
};

// The registry the game reads; null until one is set.
void SetResourceRegistry(ResourceRegistry* registry);
ResourceRegistry* GetResourceRegistry();
