/*
 * Keeps the process-wide manager pointer while an instance lives and holds at most one named
 * world. LoadWorld always unloads first, so each load also raises unloadWorldsCalls. Unloads and
 * environment updates are counted.
 */
#include "game/world/WorldManagerStandIn.h"

namespace {

WorldManager* s_worldManager = nullptr;

} // namespace

WorldManager::WorldManager()
{
    s_worldManager = this;
}

WorldManager::~WorldManager()
{
    if (s_worldManager == this)
        s_worldManager = nullptr;
}

bool WorldManager::LoadWorld(const std::string& name)
{
    UnloadWorlds();
    _world = std::make_unique<World>(name);
    return true;
}

void WorldManager::UnloadWorlds()
{
    ++unloadWorldsCalls;
    _world.reset();
}

bool WorldManager::ReadEnvironmentUpdate(netkit::BitStream&)
{
    ++environmentUpdates;
    return true;
}

WorldManager* GetWorldManager()
{
    return s_worldManager;
}
