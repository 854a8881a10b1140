/*
 * Routes the object model's questions about the world manager to one installed source, kept in
 * file-level pointers. Installing a source also caches its global entity table, so handle lookups
 * go straight to it. Each query returns null, or does nothing, while no source is installed.
 */
#include "game/model/WorldContext.h"

#include "game/model/EntityStorage.h"
#include "game/model/EntityWorld.h"

namespace {

const WorldContextSource* s_worldSource = nullptr;
// The global table, kept apart so that a handle's lookup costs no call
// through the source.
EntityStorage* s_globalEntities = nullptr;

} // namespace

void SetWorldContextSource(const WorldContextSource* source)
{
    s_worldSource = source;
    // Removing the source clears the cached table too, so handle lookups then return null as well.
    s_globalEntities = source ? &source->GetGlobalEntities() : nullptr;
}

bool HasWorldContext()
{
    return s_worldSource != nullptr;
}

EntityWorld* GetCurrentEntityWorld()
{
    return s_worldSource ? s_worldSource->GetCurrentWorld() : nullptr;
}

Entity* FindGlobalEntityById(int32_t serverId)
{
    return s_worldSource ? s_worldSource->FindEntityById(serverId) : nullptr;
}

PrototypesManager* GetWorldPrototypes()
{
    return s_worldSource ? &s_worldSource->GetPrototypes() : nullptr;
}

GameSettings* GetWorldGameSettings()
{
    return s_worldSource ? &s_worldSource->GetGameSettings() : nullptr;
}

Nation* GetNation(int32_t position)
{
    return s_worldSource ? s_worldSource->GetNation(position) : nullptr;
}

void RegisterRobotName(Robot& robot)
{
    if (s_worldSource)
        s_worldSource->RegisterRobotName(robot);
}

void UnregisterRobot(const Robot& robot)
{
    if (s_worldSource)
        s_worldSource->UnregisterRobot(robot);
}

Entity* GetEntityByHandle(uint32_t handle)
{
    if (!s_globalEntities)
        return nullptr;
    // Masks off the global bit so that the rest is the index passed to FindLive; a handle of
    // 0x80000005 looks up 5.
    return s_globalEntities->FindLive(handle & ~EntityStorage::kGlobalBit);
}

Entity* ResolveEntityHandle(uint32_t handle, EntityWorld* world)
{
    // A handle with the global bit goes to the global table even when world is null.
    if (handle & EntityStorage::kGlobalBit)
        return GetEntityByHandle(handle);
    return world ? world->GetEntities().FindLive(handle) : nullptr;
}

std::string MakeWorldPath(const char* worldName, const std::string& fileName)
{
    // For "map.dat", a null name gives "worlds/map.dat" and "north" gives "worlds/north/map.dat".
    if (!worldName)
        return "worlds/" + fileName;
    return "worlds/" + std::string(worldName) + "/" + fileName;
}
