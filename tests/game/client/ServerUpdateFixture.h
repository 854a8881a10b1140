#pragma once

#include "game/base/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/model/Entity.h"
#include "game/model/Object.h"
#include "game/model/Person.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"
#include "tests/support/ServerMessageScript.h"

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game::testing {

// Message 104: one step of the robot.
inline RobotWalkMessage Walk(uint32_t id, uint8_t direction, int32_t speed = 100)
{
    RobotWalkMessage walk;
    walk.entityId = id;
    walk.direction = direction;
    walk.speed = speed;
    return walk;
}

// The cell a robot's move action heads for.
inline std::pair<uint16_t, uint16_t> TargetCell(const LayerGrid& grid, const Entity& robot)
{
    const PersonAction& action = static_cast<const Person&>(robot).GetAction();
    uint16_t x = 0;
    uint16_t y = 0;
    grid.WorldToCell(engine::Vec2(action.a, action.b), x, y);
    return {x, y};
}

// A client on the sample world (no GL): messages go through its dispatcher
// as the server's would, frames tick the world and let the interface drop
// what is done.
class ServerUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        // The director comes before the world's terrain workers, as in the
        // program: a worker hands its result to the director's scheduler,
        // which a director made later on this thread would still be
        // setting up.
        engine::Director::getInstance();
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        client->worldManager.LoadPrototypes();
        ASSERT_TRUE(client->worldManager.LoadWorld("Sample"));
        world = client->worldManager.GetCurrentWorld();
        client->interface.viewMode = 1;
    }

    void TearDown() override
    {
        client.reset();
        GlobalClient = nullptr;
    }

    // Queues the message for the next dispatch pass.
    void Queue(const netkit::BitStream& message)
    {
        client->receiveQueue.push_back(
            std::make_unique<PacketQueueEntry>(message.GetData(), message.GetNumberOfBytesUsed()));
    }
    template <typename Record>
    void Queue(const Record& record)
    {
        netkit::BitStream out;
        record.Write(out);
        Queue(out);
    }
    void Dispatch() { client->DispatchPackets(); }
    template <typename Record>
    void Dispatch(const Record& record)
    {
        Queue(record);
        Dispatch();
    }
    // One fixed tick of the world and the interface, then the dispatch pass.
    void Frame()
    {
        client->worldManager.Tick();
        client->interface.UpdateTrackedObjects();
        Dispatch();
    }

    // Message 101 with the state the writer gives; the entity made.
    template <typename WriteState>
    Entity* Create(uint32_t serverId, uint32_t prototypeId, const WriteState& writeState)
    {
        netkit::BitStream out;
        EntityCreatedMessage head;
        head.serverId = serverId;
        head.prototypeId = prototypeId;
        head.Write(out);
        writeState(out);
        Queue(out);
        Dispatch();
        return client->worldManager.FindEntityById(static_cast<int32_t>(serverId));
    }
    Entity* CreateRobot(uint32_t serverId, uint16_t cellX, uint16_t cellY, uint32_t clanId = 0)
    {
        NewPlace place;
        place.cellX = cellX;
        place.cellY = cellY;
        return Create(serverId, kScout, [&](netkit::BitStream& out) { WriteRobotState(out, "Scout", place, clanId); });
    }
    // A robot with the player's hero in it.
    Entity* CreatePlayerRobot(uint32_t serverId, uint16_t cellX, uint16_t cellY, uint32_t money = 1000,
                              uint32_t clanId = 0)
    {
        Entity* robot = CreateRobot(serverId, cellX, cellY, clanId);
        NewPlace inRobot;
        inRobot.inWorld = false;
        inRobot.holderId = serverId;
        inRobot.kind = 0;
        Entity* hero = Create(serverId + 1000, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, inRobot, money); });
        EXPECT_NE(hero, nullptr);
        if (hero)
            client->interface.SetHeroHandle(hero->GetHandle());
        EXPECT_EQ(client->interface.GetRobot(), robot);
        return robot;
    }

    // Texts of the interface's localisation.
    void Localise(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        std::string xml = "<Root><Localization>";
        for (const auto& [key, value] : texts)
            xml += "<Text Key=\"" + key + "\" Value=\"" + value + "\"/>";
        xml += "</Localization></Root>";
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        client->dialogManager.GetLocalization().Load(*document.FirstChildElement("Root"));
    }

    // Message 108: the entity into the world (holder 0, at the cell it has)
    // or into the contents of the holder.
    void ReplaceTo(uint32_t entityId, uint32_t holderId)
    {
        EntityReplacedMessage replaced;
        replaced.entityId = entityId;
        replaced.place.container = holderId;
        replaced.place.kind = 0;
        replaced.place.slot = -1;
        Dispatch(replaced);
    }

    LayerGrid& Grid() { return world->GetLayerGrid(); }
    // The cell under an entity's position.
    std::pair<uint16_t, uint16_t> CellOf(const Entity& entity)
    {
        const engine::Vec3& position = static_cast<const Object&>(entity).GetPosition();
        uint16_t x = 0;
        uint16_t y = 0;
        Grid().WorldToCell(engine::Vec2(position.x, position.y), x, y);
        return {x, y};
    }
    std::vector<ChatMessage>& Chat() { return client->interface.chatMessages; }

    std::unique_ptr<Client> client;
    World* world = nullptr;
};

} // namespace game::testing
