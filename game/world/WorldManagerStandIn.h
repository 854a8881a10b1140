#pragma once

#include "game/world/GameSettingsStandIn.h"

#include <memory>
#include <string>

namespace netkit {
class BitStream;
}

// A loaded world; here only its name.
class World {
public:
    explicit World(std::string name)
        : name(std::move(name))
    {
    }
    std::string name;
};

// The nations' image lists come and go on demand.
class NationList {
public:
    void FreeImages() { ++freeImagesCalls; }
    int freeImagesCalls = 0;
};

// The client's container of the game world as the client root reaches it:
// the world list, the entities' 40 ms step, the prototypes, the game
// settings, the nations and the environment update. The world manager
// replaces this file; calls are counted for the tests.
class WorldManager {
public:
    // Becomes the process-wide world manager until it is destroyed.
    WorldManager();
    ~WorldManager();

    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;

    bool LoadWorld(const std::string& name);
    void UnloadWorlds();
    // Null when no world is loaded.
    World* GetCurrentWorld() const { return _world.get(); }
    void Tick() { ++tickCalls; }
    void LoadPrototypes() { ++loadPrototypesCalls; }
    // The handler of the environment message; true.
    bool ReadEnvironmentUpdate(netkit::BitStream& stream);

    GameSettings& GetGameSettings() { return _gameSettings; }
    NationList& GetNations() { return _nations; }

    int tickCalls = 0;
    int loadPrototypesCalls = 0;
    int unloadWorldsCalls = 0;
    int environmentUpdates = 0;

private:
    GameSettings _gameSettings;
    NationList _nations;
    std::unique_ptr<World> _world;
};

// The process-wide world manager; null when there is none.
WorldManager* GetWorldManager();
