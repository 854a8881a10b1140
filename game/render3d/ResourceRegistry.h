#pragma once

#include "game/render3d/ResourceList.h"

#include <string>

// The world resources of "worlds/Resources.xml": five numbered lists of
// model, material, flare, particle-effect and sound names that prototypes
// and screens refer to by 1-based index, loaded on first use. One per
// client.
class ResourceRegistry {
public:
    static constexpr const char* kFileName = "worlds/Resources.xml";

    ResourceRegistry();

    // Reads the file's sections into the lists, appending; in the snow
    // season "ShadersWinter" then renames entries of the Shaders list. False
    // when the file does not load (the lists stay as they were).
    bool Load();
    bool Load(const std::string& fileName, bool snowSeason);

    // Every entry loads again on its next use; the client calls it after the
    // toolkit let its render resources go.
    void ResetHandles();

    ResourceList& GetModels() { return _models; }
    ResourceList& GetShaders() { return _shaders; }
    ResourceList& GetFlares() { return _flares; }
    ResourceList& GetEffects() { return _effects; }
    ResourceList& GetSounds() { return _sounds; }

private:
    ResourceList _models;
    ResourceList _shaders;
    ResourceList _flares;
    ResourceList _effects;
    ResourceList _sounds;
};

// The registry the game reads: the client's, set by its load; null otherwise.
void SetResourceRegistry(ResourceRegistry* registry);
ResourceRegistry* GetResourceRegistry();
