#pragma once

#include "game/client/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/model/Entity.h"
#include "game/model/Object.h"
#include "game/screens/GameScreenNoticesStandIn.h"
#include "game/world/LayerGrid.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/FileUtils.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

// The sample world's prototypes the server updates name.
constexpr uint32_t kScout = 740;
constexpr uint32_t kPilot = 730;
constexpr uint32_t kBlaster = 750;
constexpr uint32_t kLauncher = 751;
constexpr uint32_t kRockets = 755;
constexpr uint32_t kTown = 500;
constexpr uint32_t kGate = 300;

// Where a new entity is: a layer-grid cell of the world, or a slot of a
// holder given by its server id.
struct NewPlace {
    bool inWorld = true;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    uint32_t holderId = 0;
    int32_t kind = 0;
    int32_t slot = -1;
};

// The entity states as the server writes them after message 101's ids.
inline void WriteActiveState(netkit::BitStream& out, const std::string& name, const NewPlace& place,
                             uint32_t durability = 100)
{
    BitStreamWriteString(out, name);
    out.Write(place.inWorld);
    if (place.inWorld) {
        out.Write(place.cellX);
        out.Write(place.cellY);
    }
    out.WriteCompressed(uint32_t{1}); // nation
    out.WriteCompressed(durability);
    ItemPlace held;
    if (!place.inWorld) {
        held.container = place.holderId;
        held.kind = place.kind;
        held.slot = place.slot;
    } else {
        held.container = 0;
    }
    held.Write(out);
    out.Write(false); // no variables
}

inline void WriteRobotState(netkit::BitStream& out, const std::string& name, const NewPlace& place,
                            uint32_t clanId = 0)
{
    WriteActiveState(out, name, place);
    out.WriteCompressed(uint16_t{0}); // model parts
    out.WriteCompressed(uint16_t{0});
    out.WriteCompressed(uint32_t{100}); // speed
    out.WriteCompressed(uint32_t{0});
    out.WriteCompressed(uint8_t{0});
    out.WriteCompressed(clanId);
    BitStreamWriteString(out, "");
    out.Write(false); // party
    out.Write(uint8_t{1}); // level
    out.WriteCompressed(uint32_t{0});
    out.WriteCompressed(uint32_t{0});
    out.Write(int8_t{0});
    out.Write(int8_t{127});
    out.Write(false); // stealth
}

inline void WriteItemState(netkit::BitStream& out, const NewPlace& place, bool loads, uint16_t magazine)
{
    WriteActiveState(out, "", place);
    out.Write(false); // not destructed
    out.Write(false); // not bound
    out.WriteCompressed(uint32_t{1}); // stack
    if (loads)
        out.WriteCompressed(magazine);
    out.Write(uint8_t{0}); // modifiers
}

inline void WriteHeroState(netkit::BitStream& out, const NewPlace& place, uint32_t money)
{
    WriteActiveState(out, "Pilot", place);
    out.Write(10.4f); // experience
    out.Write(100.0f);
    out.Write(0.0f);
    out.WriteCompressed(uint32_t{0});
    out.WriteCompressed(money);
    out.WriteCompressed(uint32_t{0});
    out.Write(uint8_t{0});
    out.Write(uint8_t{0});
    out.Write(uint32_t{0});
    out.WriteCompressed(uint8_t{0});
    for (int i = 0; i < 5; ++i)
        out.WriteCompressed(uint8_t{0});
    for (int i = 0; i < 4; ++i)
        out.WriteCompressed(uint16_t{0});
    out.WriteCompressed(uint8_t{0}); // weapon skills
    out.Write(false);
    out.WriteCompressed(uint32_t{0}); // premium minutes
}

// A client on the sample world (no GL): messages go through its dispatcher
// as the server's would, frames tick the world and let the interface drop
// what is done.
class ServerUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        client->worldManager.LoadPrototypes();
        ASSERT_TRUE(client->worldManager.LoadWorld("Sample"));
        world = client->worldManager.GetCurrentWorld();
        client->interface.viewMode = 1;
        GetGameScreenNoticeCalls() = {};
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
