#pragma once

#include <cstdint>
#include <string>

class Entity;
class EntityStorage;
class EntityWorld;
class GameSettings;
class Nation;
class PrototypesManager;
class Robot;

// What the object model reads of the world manager: the global entity table,
// the loaded world, the prototypes, the game settings, the nations and the
// robots by name.
//
// The world manager sits above the model in the folder ladder, so the
// answers come from a source it installs when it is made and removes when it
// is destroyed (WorldContextSource below). Without one, each answers as
// without a world manager.

// Whether a world manager is there.
bool HasWorldContext();
// The world manager's loaded world; null without one or without a manager.
EntityWorld* GetCurrentEntityWorld();
// The first live global entity with the server id; null without a manager.
Entity* FindGlobalEntityById(int32_t serverId);
// The world manager's prototype store and game settings; null without a
// manager.
PrototypesManager* GetWorldPrototypes();
GameSettings* GetWorldGameSettings();
// The nation at a 0-based position of the world manager's list; null
// outside it or without a world manager.
Nation* GetNation(int32_t position);
// The robots by name of the world manager; nothing without one.
void RegisterRobotName(Robot& robot);
void UnregisterRobot(const Robot& robot);

// The live global entity of a handle: the top bit is masked off, the rest is
// the one-based index into the global table. Null for 0, -1, an index past
// the table, a free entry or a released entity, and without a manager.
Entity* GetEntityByHandle(uint32_t handle);
// For handles that may be world-local (contents, attachments): a handle with
// the top bit is looked up in the global table, any other in the world's own
// table.
Entity* ResolveEntityHandle(uint32_t handle, EntityWorld* world);

// "worlds/" + world name + "/" + file name; without a world name
// "worlds/" + file name.
std::string MakeWorldPath(const char* worldName, const std::string& fileName);

// Where the answers above come from; each method answers as its namesake
// above, for the running world manager.
class WorldContextSource {
public:
    virtual ~WorldContextSource() = default;

    // The global entity table; read once, when the source is installed.
    virtual EntityStorage& GetGlobalEntities() const = 0;
    virtual EntityWorld* GetCurrentWorld() const = 0;
    virtual Entity* FindEntityById(int32_t serverId) const = 0;
    virtual PrototypesManager& GetPrototypes() const = 0;
    virtual GameSettings& GetGameSettings() const = 0;
    virtual Nation* GetNation(int32_t position) const = 0;
    virtual void RegisterRobotName(Robot& robot) const = 0;
    virtual void UnregisterRobot(const Robot& robot) const = 0;
};
// The source stays installed until another replaces it; null removes it.
void SetWorldContextSource(const WorldContextSource* source);
