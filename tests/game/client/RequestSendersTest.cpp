/*
 * Byte-exact checks of the request senders. Each Send* call runs inside Sent, which captures what
 * the call hands to the network through a SentRequests scope and expects at most one message.
 * SetUp stores five global prototypes and loads the "empty" world. It creates entities with server
 * ids 7, 9, 11, 12 and 13, plus one with server id 0, and places the hero inside the robot so that
 * senders needing the player's robot find it. Further tests cover senders refusing on failed
 * preconditions, keep-alive timing, and readers that reject counts or mask bits their body cannot
 * hold.
 */
#include "game/client/Client.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "tests/game/client/ClientFixture.h"
#include "tests/support/SentRequests.h"

#include "game/base/RandomRange.h"
#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/HeroPrototype.h"
#include "game/model/ItemPrototype.h"
#include "game/model/LocationPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/QuestPrototype.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using game::testing::SentRequests;

namespace {

using Bytes = std::vector<uint8_t>;

// These are prototype ids counted from 1 (kItemId is 2, up to kHeroId 5), separate from the server
// ids given in Create.
enum PrototypeId : int32_t { kRobotId = 1, kItemId, kLocationId, kQuestId, kHeroId };

class RequestSenders : public game::testing::ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        makeClient();
        Add(std::make_unique<RobotPrototype>(), kRobotId);
        Add(std::make_unique<ItemPrototype>(), kItemId);
        Add(std::make_unique<LocationPrototype>(), kLocationId);
        Add(std::make_unique<QuestPrototype>(), kQuestId);
        Add(std::make_unique<HeroPrototype>(), kHeroId);
        // An ASSERT failure inside SetUp returns only from SetUp, so the entities below are left
        // unmade and every test would fail on their null pointers.
        client().worldManager.LoadWorld("empty");
        World* world = client().worldManager.GetCurrentWorld();
        ASSERT_NE(world, nullptr);
        robot = Create(kRobotId, 7);
        other = Create(kRobotId, 9);
        item = Create(kItemId, 11);
        location = Create(kLocationId, 12);
        quest = Create(kQuestId, 13);
        // The entity with server id 0 exists locally but has no server id. Drop and attach refuse
        // it, and the colour scheme sends it as 0.
        unknown = Create(kItemId, 0);
        Entity* hero = Create(kHeroId, 14);
        // The hero is contained in the robot and then made the interface's hero. The walk test
        // shows that clearing the hero handle makes walking fail.
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        static_cast<Active*>(hero)->SetPlace(inRobot);
        client().interface.SetHeroHandle(hero->GetHandle());
    }

    void Add(std::unique_ptr<EntityPrototype> prototype, int32_t id)
    {
        prototype->SetId(id);
        prototype->SetFlags(EntityPrototype::kFlagGlobal);
        client().worldManager.GetPrototypes().Store(std::move(prototype));
    }
    Entity* Create(int32_t prototypeId, int32_t serverId)
    {
        // The check is EXPECT rather than ASSERT because gtest's ASSERT macros only compile in
        // functions returning void.
        Entity* entity = client().worldManager.GetCurrentWorld()->CreateEntityById(prototypeId, 0);
        EXPECT_NE(entity, nullptr);
        entity->SetServerId(serverId);
        return entity;
    }
    // What one call hands on: nothing, or one whole message.
    Bytes Sent(const std::function<void()>& call)
    {
        // The capture lives only for this one call, so messages sent by earlier setup steps are
        // not counted.
        SentRequests sent;
        call();
        EXPECT_LE(sent.messages.size(), 1u);
        // An empty result means nothing was sent, which is how the precondition tests read it.
        return sent.messages.empty() ? Bytes() : sent.messages[0];
    }

    Entity* robot = nullptr;
    Entity* other = nullptr;
    Entity* item = nullptr;
    Entity* location = nullptr;
    Entity* quest = nullptr;
    Entity* unknown = nullptr;
};

} // namespace

TEST_F(RequestSenders, EachSenderWritesItsFieldsInOrder)
{
    // These are local handles, which the senders turn into server ids themselves. Robot r, for
    // instance, has handle r but server id 7.
    const uint32_t r = robot->GetHandle();
    const uint32_t o = other->GetHandle();
    const uint32_t i = item->GetHandle();
    const uint32_t l = location->GetHandle();
    const uint32_t q = quest->GetHandle();
    PointsRecord empty;
    PointsRecord second;
    second.value = 5;
    PointsRecord both;
    both.value = 1;
    both.values[0] = 0x0102;
    both.values[3] = 0x0304;
    ItemPlace from{0, 3, 0, r};
    ItemPlace to{5, -1, 0, o};
    // The attack order and the item placed in the robot at 215 prepare the "use weapon, second
    // slot" case.
    client().interface.attackOrder = 1;
    ItemPlace secondWeapon{0, 8, 0, r};
    static_cast<Active*>(item)->SetPlace(secondWeapon);

    struct Case {
        const char* name;
        std::function<void()> call;
        Bytes bytes;
    };
    // Each case holds a name, the call, and the full expected message with its id byte first. All
    // cases run in order against one client.
    const std::vector<Case> cases = {
        {"game enter", [] { SendGameEnter(); }, {0xC8}},
        {"walk to", [] { SendRobotWalkTo(100, 200); }, {0xC9, 0x80, 0x03, 0x20, 0x03, 0x20}},
        {"walk", [] { SendRobotWalk(3); }, {0xC9, 0x30}},
        {"use weapon, second slot", [&] { SendUseWeapon(o, i); }, {0xCA, 0x00, 0x00, 0x00, 0x04, 0xC0}},
        {"chat, no robot", [&] { client().SendChatMessage("ab", 2, 0); },
         {0xCB, 0x00, 0x00, 0x00, 0x01, 0x00, 0x61, 0x62, 0x90}},
        {"chat, robot 7", [&] { client().SendChatMessage("ab", 2, r); },
         {0xCB, 0x00, 0x00, 0x00, 0x01, 0x00, 0x61, 0x62, 0x94, 0x00, 0x00, 0x00, 0x0E}},
        {"chat, not a robot", [&] { client().SendChatMessage("ab", 2, i); },
         {0xCB, 0x00, 0x00, 0x00, 0x01, 0x00, 0x61, 0x62, 0x90}},
        {"enter location", [&] { SendEnterLocation(l); }, {0xCC, 0x00, 0x00, 0x00, 0x06, 0x00}},
        {"enter no location", [] { SendEnterLocation(0); }, {0xCC, 0xF0}},
        {"attach", [&] { SendAttachContainer(l, true); }, {0xCD, 0x00, 0x00, 0x00, 0x06, 0x40}},
        {"detach", [&] { SendDetachContainer(l, false); }, {0xCE, 0x00, 0x00, 0x00, 0x06, 0x00}},
        {"drop", [&] { SendDropItem(i, 3); }, {0xCF, 0x00, 0x00, 0x00, 0x05, 0x80, 0x00, 0x00, 0x00, 0xC0}},
        {"apply params, second", [&] { SendApplyParams(empty, second); },
         {0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x05}},
        {"apply params, first", [&] { SendApplyParams(both, empty); },
         {0xD0, 0x00, 0x24, 0x80, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00}},
        {"buy body", [&] { SendBuyBody(r); }, {0xD1, 0x00, 0x00, 0x00, 0x03, 0x80}},
        {"use item", [&] { SendUseItem(i); }, {0xD2, 0x00, 0x00, 0x00, 0x05, 0x80}},
        {"extract", [] { SendExtract(); }, {0xD3}},
        {"repair", [] { SendRepair(1, {2}); }, {0xD4, 0x88, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04}},
        {"insure", [] { SendInsure(9); }, {0xD5, 0x09}},
        {"respawn", [] { SendRespawn(); }, {0xD6}},
        {"get quest", [] { SendGetQuest(0); }, {0xD7, 0xF0}},
        {"teleport", [&] { SendTeleport(l); }, {0xD8, 0x00, 0x00, 0x00, 0x06, 0x00}},
        {"change body", [&] { SendChangeBody(r); }, {0xD9, 0x00, 0x00, 0x00, 0x03, 0x80}},
        {"replace item", [&] { SendReplaceItem(i, 2, from, to); },
         {0xDA, 0x00, 0x00, 0x00, 0x04, 0xAF, 0x80, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x04}},
        {"script answer", [] { SendScriptAnswer(0x01020304, 0, 0, true); },
         {0xDB, 0x01, 0x02, 0x03, 0x04, 0xF0, 0xF0, 0x80}},
        {"sell robot", [&] { SendSellRobot(r); }, {0xDC, 0x00, 0x00, 0x00, 0x03, 0x80}},
        {"cancel quest", [&] { SendCancelQuest(q); }, {0xDD, 0x00, 0x00, 0x00, 0x06, 0x80}},
        {"party positions", [] { SendPositionInParty(); }, {0xDE}},
        {"upgrade item, no second", [&] { SendUpgradeItem(i, 0, 0); },
         {0xDF, 0x00, 0x00, 0x00, 0x05, 0xF8, 0x78, 0x00}},
        {"require upgrade", [&] { SendRequireUpgrade(l, 0); }, {0xE0, 0x00, 0x00, 0x00, 0x06, 0x78, 0x00}},
        {"money trade", [] { SendMoneyTrade(0, true); }, {0xE1, 0xF0, 0x80}},
        {"convert jets", [] { SendConvertJets(0); }, {0xE2, 0xF0}},
        {"teleport list, none", [] { SendGetTeleportLocations(0); }, {0xE3, 0x00}},
        {"teleport list", [&] { SendGetTeleportLocations(l); }, {0xE3, 0x80, 0x00, 0x00, 0x03, 0x00}},
        {"teleport to", [] { SendTeleportToLocation(1, 0); }, {0xE4, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"upgrade robot", [] { SendUpgradeRobot(0); }, {0xE6, 0xF0}},
        {"robot upgrade data", [] { SendRequestRobotUpgrade(0); }, {0xE7, 0xF0}},
        {"offer trade, none", [] { SendOfferRobotTrade(0); }, {0xE8, 0xF0}},
        {"craft", [&] { SendCraft(l); }, {0xE9, 0x00, 0x00, 0x00, 0x06, 0x00}},
        {"craft list", [] { SendCraftComponentList(0); }, {0xEA, 0xF0}},
        {"keep-alive", [] { SendKeepAlive(); }, {0xEE}},
        {"clan relations", [] { SendClanRelationList(); }, {0xEF}},
        {"near robot", [&] { SendNearRobotAction(o); }, {0xF0, 0x00, 0x00, 0x00, 0x04, 0x80}},
        {"quest list", [] { SendGetQuestList(); }, {0xF1}},
        {"description", [&] { SendDescUpdate(q); }, {0xF2, 0x00, 0x00, 0x00, 0x06, 0x80}},
        {"poll 0", [] { SendPollOp0(0); }, {0xF3, 0x00, 0xF0}},
        {"poll 1", [] { SendPollOp1(0, 0); }, {0xF3, 0x01, 0xF0, 0xF0}},
        {"poll 2", [] { SendPollOp2(0, 0, true); }, {0xF3, 0x02, 0xF0, 0xF0, 0x80}},
        {"poll 3", [] { SendPollOp3(0, "", false); }, {0xF3, 0x03, 0xF0, 0xF0, 0x00}},
    };
    // The name is streamed into the failure, so a mismatch reports which sender broke.
    for (const Case& c : cases)
        EXPECT_EQ(Sent(c.call), c.bytes) << c.name;

    // On channel 2 for the selected entity.
    EXPECT_EQ(Sent([&] { SendChatRequest("ab"); }),
              (Bytes{0xCB, 0x00, 0x00, 0x00, 0x01, 0x00, 0x61, 0x62, 0x90}));
    // SendChatRequest takes its target from selectedHandle. With the robot selected, the message
    // grows from the 9 bytes above to 13, the same length as the "chat, robot 7" case.
    client().interface.selectedHandle = r;
    EXPECT_EQ(Sent([&] { SendChatRequest("ab"); }).size(), 13u);
}

TEST_F(RequestSenders, FailedPreconditionsSendNothing)
{
    // This is the handle of the entity whose server id is 0.
    const uint32_t missing = unknown->GetHandle();
    PointsRecord empty;
    // Setting unsent to 99 still leaves the record empty for SendApplyParams, so that field alone
    // never makes the request worth sending.
    empty.unsent = 99;
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"apply params, both empty", [&] { SendApplyParams(empty, empty); }},
        {"chat, empty text", [&] { client().SendChatMessage("", 2, 0); }},
        {"chat request, empty", [] { SendChatRequest(""); }},
        {"drop, no server id", [&] { SendDropItem(missing, 1); }},
        {"use item, gone", [] { SendUseItem(0x80000000u | 999); }},
        {"teleport, not a location", [&] { SendTeleport(item->GetHandle()); }},
        {"cancel, not a quest", [&] { SendCancelQuest(location->GetHandle()); }},
        {"replace, container unknown",
         [&] { SendReplaceItem(item->GetHandle(), 1, {0, 0, 0, missing}, {0, 0, 0, robot->GetHandle()}); }},
        {"teleport list, missing", [&] { SendGetTeleportLocations(missing); }},
        {"use weapon, target no robot", [&] { SendUseWeapon(location->GetHandle(), item->GetHandle()); }},
        {"use weapon, no repair weapon", [&] { SendUseWeapon(other->GetHandle(), item->GetHandle()); }},
        {"timed action, no timed state", [] { SendRobotAction236(); }},
        {"clan icon, no file", [] { SendSetClanIcon("icons/none.bin"); }},
    };
    // Each case must send nothing at all, not even a partial message.
    for (const Case& c : cases)
        EXPECT_TRUE(Sent(c.call).empty()) << c.name;
    // The ones that answer say so.
    EXPECT_FALSE(SendAttachContainer(missing, true));
    EXPECT_TRUE(SendDetachContainer(location->GetHandle(), true));
    // A missing entity where 0 is allowed sends 0.
    EXPECT_EQ(Sent([&] { SendOfferRobotTrade(missing); }), (Bytes{0xE8, 0xF0}));

    // With a teleportation timed state on the robot, SendRobotAction236 now sends a message of
    // only its id byte, where before it sent nothing.
    static_cast<Robot*>(robot)->SetTimedState(Robot::kTeleportation, 10);
    EXPECT_EQ(Sent([] { SendRobotAction236(); }), (Bytes{0xEC}));
}

TEST_F(RequestSenders, TheRobotWalksOnlyWhenFreeToMove)
{
    EXPECT_TRUE(SendRobotWalk(0));
    // Clearing the hero handle leaves no robot for the player, and both walk forms then return
    // false.
    client().interface.SetHeroHandle(0);
    EXPECT_FALSE(SendRobotWalk(0));
    EXPECT_FALSE(SendRobotWalkTo(1, 1));
}

TEST_F(RequestSenders, TheClanIconGoesWholeUpTo2048Bytes)
{
    // Written under the fixture's folder. The empty file and the 2049-byte file are refused, while
    // the 2048-byte one goes whole.
    folder.write("icons/empty.bin", "");
    folder.write("icons/full.bin", std::string(2048, 'x'));
    folder.write("icons/over.bin", std::string(2049, 'x'));
    EXPECT_TRUE(Sent([] { SendSetClanIcon("icons/empty.bin"); }).empty());
    EXPECT_TRUE(Sent([] { SendSetClanIcon("icons/over.bin"); }).empty());
    const Bytes full = Sent([] { SendSetClanIcon("icons/full.bin"); });
    // The message is 1 id byte plus 4 bytes before the contents plus 2048 bytes of file, which is
    // 2053.
    ASSERT_EQ(full.size(), 1u + 4u + 2048u);
    EXPECT_EQ(Bytes(full.begin(), full.begin() + 5), (Bytes{0xE5, 0x00, 0x00, 0x08, 0x00}));
    // The last byte is the file's last 'x', so the contents are not cut short.
    EXPECT_EQ(full.back(), 'x');
}

TEST_F(RequestSenders, TheKeepAliveSpeaksOnceAfterLongSilence)
{
    int32_t keepAliveTime = 0;
    // Each step moves gameClock on by 40 ms and calls UpdateKeepAlive. When aliveEvery is non-zero
    // and the clock is a multiple of it, keepAliveTime is set to the clock, as if the server's 146
    // had just come.
    auto runFor = [&](int32_t milliseconds, int32_t aliveEvery) {
        SentRequests sent;
        const int32_t end = client().gameClock + milliseconds;
        while (client().gameClock < end) {
            client().gameClock += 40;
            if (aliveEvery != 0 && client().gameClock % aliveEvery == 0)
                keepAliveTime = client().gameClock;
            UpdateKeepAlive(keepAliveTime);
        }
        // Only messages sent during this run are counted, since the capture is made inside it.
        return sent.messages.size();
    };
    ResetRandomRange();
    // 73 s: too early.
    EXPECT_EQ(runFor(73000, 0), 0u);
    // By 90 s exactly one.
    EXPECT_EQ(runFor(17040, 0), 1u);
    // With aliveEvery at 0 the lambda never changes keepAliveTime, so UpdateKeepAlive itself must
    // have moved it forward when it spoke. The two runs together cover 73000 + 17040 = 90040 ms.
    EXPECT_EQ(keepAliveTime > 73000, true);
    // The server's 146 every 60 s keeps it silent.
    EXPECT_EQ(runFor(200000, 60000), 0u);
}

TEST_F(RequestSenders, TheRepairRequestReadsBackAndRefusesACountBeyondItsBody)
{
    const Bytes sent = Sent([] { SendRepair(5, {7, 300, 70000}); });
    ASSERT_FALSE(sent.empty());
    // Read takes the body after the id byte, just as the hand-built stream below begins straight
    // with the mode.
    netkit::BitStream body = SentRequests::Body(sent);
    RepairRequest request;
    ASSERT_TRUE(request.Read(body));
    EXPECT_EQ(request.mode, 5);
    EXPECT_EQ(request.ids, (std::vector<uint32_t>{7, 300, 70000}));

    // A count of a billion ids in a body of a few bytes.
    netkit::BitStream lying;
    lying.WriteCompressed(uint8_t{3});
    lying.WriteCompressed(uint32_t{1000000000});
    lying.WriteCompressed(uint32_t{1});
    // A count of 1000000000 with only one id behind it must fail, and the failed read leaves ids
    // empty rather than partly filled.
    EXPECT_FALSE(request.Read(lying));
    EXPECT_TRUE(request.ids.empty());
}

TEST_F(RequestSenders, TheColourSchemeSendsItemsByServerIdAndReadsBack)
{
    // An empty scheme sends nothing.
    EXPECT_TRUE(Sent([] { SendRobotColours({}); }).empty());

    RobotColoursRequest scheme;
    // The third slot names handle 0x7FFFFFF0, which no entity here has. That slot shows how a
    // missing item is sent.
    scheme.slots = {{1600, 255, 0, 7, -10, 300, 3, 2, item->GetHandle()},
                    {1601, 1, 2, 3, -32768, 32767, 0, 1, unknown->GetHandle()},
                    {0, 0, 0, 0, 0, 0, 0, 1, 0x7FFFFFF0}};
    const Bytes sent = Sent([&] { SendRobotColours(scheme); });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], RobotColoursRequest::kId);
    netkit::BitStream body = SentRequests::Body(sent);
    RobotColoursRequest read;
    ASSERT_TRUE(read.Read(body));
    // The item goes as its server id; one without a server id or that is
    // gone goes as 0.
    scheme.slots[0].item = 11;
    scheme.slots[1].item = 0;
    scheme.slots[2].item = 0;
    EXPECT_EQ(read.slots, scheme.slots);

    // The writer's bytes are the fields in order, each compressed.
    netkit::BitStream expected;
    // The id is written raw and the slot count compressed as 16 bits. The x and y values are cast
    // to uint16_t, so -10 and -32768 travel as their 16-bit patterns.
    expected.Write(RobotColoursRequest::kId);
    expected.WriteCompressed(uint16_t{3});
    for (const RobotColoursRequest::Slot& slot : scheme.slots) {
        expected.WriteCompressed(slot.stencil);
        for (uint8_t channel : {slot.red, slot.green, slot.blue})
            expected.WriteCompressed(channel);
        expected.WriteCompressed(static_cast<uint16_t>(slot.x));
        expected.WriteCompressed(static_cast<uint16_t>(slot.y));
        expected.WriteCompressed(slot.turns);
        expected.WriteCompressed(slot.size);
        expected.WriteCompressed(slot.item);
    }
    // The whole message is compared, id byte included, so field order and widths must match
    // exactly.
    EXPECT_EQ(sent, Bytes(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()));

    // Sixty thousand slots in a body of a few bytes.
    netkit::BitStream lying;
    lying.WriteCompressed(uint16_t{60000});
    lying.WriteCompressed(uint32_t{1600});
    // A count of 60000 with one value behind it fails, and slots ends up empty.
    EXPECT_FALSE(read.Read(lying));
    EXPECT_TRUE(read.slots.empty());
}

TEST_F(RequestSenders, TheApplyParamsRequestReadsBackAndRefusesUnknownMaskBits)
{
    PointsRecord added;
    added.value = 3;
    added.values[2] = 0x0102;
    PointsRecord removed;
    removed.values[0] = 1;
    const Bytes sent = Sent([&] { SendApplyParams(added, removed); });
    ASSERT_FALSE(sent.empty());
    netkit::BitStream body = SentRequests::Body(sent);
    ApplyParamsRequest request;
    ASSERT_TRUE(request.Read(body));
    // Both records, with value 3 and values[2] in one and values[0] in the other, compare equal
    // after the round trip.
    EXPECT_EQ(request.added, added);
    EXPECT_EQ(request.removed, removed);

    // A mask naming a field the message has no place for, and a cut body.
    netkit::BitStream strange;
    // Unlike the counts above, the mask is read as a plain uint32_t and not a compressed value.
    strange.Write(uint32_t{0x1});
    EXPECT_FALSE(request.Read(strange));
    netkit::BitStream cut;
    cut.Write(uint32_t{0x40000});
    EXPECT_FALSE(request.Read(cut));
}
