#pragma once

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/ItemPlace.h"
#include "game/model/Kind.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/ui/DialogManager.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/FileUtils.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A client for a benchmark on the sample interface: its writable folder
// under the temporary folder, the window's size, the dialogs and the render
// settings loaded, and made the global client. Null, with the error set,
// when the interface does not load.
inline std::unique_ptr<Client> MakeSampleClient(const char* folder, int width, int height, std::string& error)
{
    const std::string working = (std::filesystem::temp_directory_path() / folder).string() + "/";
    std::filesystem::create_directories(working);
    engine::FileUtils::getInstance()->setWritablePath(working);
    auto client = std::make_unique<Client>();
    GlobalClient = client.get();
    client->screenWidth = width;
    client->screenHeight = height;
    client->dialogManager.Init();
    if (!client->dialogManager.LoadUi()) {
        error = "the sample interface does not load";
        return nullptr;
    }
    client->renderSettings.Load();
    return client;
}

// The first prototype of the sample set of the kind, null when none is.
inline const EntityPrototype* FirstPrototypeOfKind(PrototypesManager& prototypes, uint32_t kind)
{
    std::vector<const EntityPrototype*> all;
    prototypes.CollectAll(all);
    for (const EntityPrototype* prototype : all) {
        if (prototype && Kind::IsA(prototype->KindCode(), Kind::ToPrototype(kind)))
            return prototype;
    }
    return nullptr;
}

// The player in the sample world: a robot of the sample set (server id 50)
// with a hero inside it (51).
struct SamplePlayer {
    World* world = nullptr;
    Robot* robot = nullptr;
    Active* hero = nullptr;
};

// Loads the sample prototypes and world into the client and makes the
// player. False, with the error set, when a part of it is missing.
inline bool PlaceSamplePlayer(Client& client, SamplePlayer& player, std::string& error)
{
    WorldManager& worlds = client.worldManager;
    worlds.LoadPrototypes();
    if (!worlds.LoadWorld("Sample")) {
        error = "the sample world does not load";
        return false;
    }
    player.world = worlds.GetCurrentWorld();
    const EntityPrototype* robotPrototype = FirstPrototypeOfKind(worlds.GetPrototypes(), Kind::kRobot);
    const EntityPrototype* heroPrototype = FirstPrototypeOfKind(worlds.GetPrototypes(), Kind::kHero);
    if (!player.world || !robotPrototype || !heroPrototype) {
        error = "the sample set has no robot or hero";
        return false;
    }
    player.robot = static_cast<Robot*>(player.world->CreateEntity(robotPrototype, 0));
    player.hero = static_cast<Active*>(player.world->CreateEntity(heroPrototype, 0));
    if (!player.robot || !player.hero) {
        error = "the robot or the hero is not made";
        return false;
    }
    player.robot->SetServerId(50);
    player.hero->SetServerId(51);
    ItemPlace inRobot;
    inRobot.container = player.robot->GetHandle();
    player.hero->SetPlace(inRobot);
    return true;
}
