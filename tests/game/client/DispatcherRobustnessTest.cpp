#include "game/base/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/client/DataMessages.h"
#include "game/client/EntityMessages.h"
#include "game/model/Item.h"
#include "game/model/Robot.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/ServerMessageScript.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>

namespace {

using namespace game::testing;

class DispatcherRobustness : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        scene = std::make_unique<DispatchScene>(*client);
    }
    void TearDown() override
    {
        scene.reset();
        client.reset();
        GlobalClient = nullptr;
    }

    std::unique_ptr<Client> client;
    std::unique_ptr<DispatchScene> scene;
};

TEST_F(DispatcherRobustness, EveryTruncationOfEveryUpdateIsHandledOrDropped)
{
    // The scene is what the messages address.
    ASSERT_NE(client->interface.GetRobot(), nullptr);
    ASSERT_NE(client->worldManager.GetClans().Find(kSceneClan), nullptr);
    ASSERT_EQ(static_cast<Entity*>(static_cast<Robot*>(client->interface.GetRobot())->GetSlotItem(8)),
              client->worldManager.FindEntityById(kSceneBlaster));
    for (const MessageBytes& message : UpdateMessages()) {
        for (size_t kept = 1; kept <= message.size(); ++kept)
            scene->Send(message.data(), kept);
    }
    SUCCEED();
}

TEST_F(DispatcherRobustness, RandomBodiesOfEveryIdAreHandledOrDropped)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> byte(0, 255);
    MessageBytes message;
    for (int id = 0; id < 256; ++id) {
        for (int round = 0; round < 100; ++round) {
            message.assign(1, static_cast<uint8_t>(id));
            for (int i = length(random); i > 0; --i)
                message.push_back(static_cast<uint8_t>(byte(random)));
            scene->Send(message.data(), message.size());
        }
    }
    SUCCEED();
}

TEST_F(DispatcherRobustness, AnnouncedCountsAllocateNothingTheMessageCannotHold)
{
    if (!engine::testing::AllocationWatch::available())
        GTEST_SKIP() << "the watch needs AddressSanitizer";
    // A party list announcing 0xFFFFFFFF entries, a member list, an upgrade
    // list and a clan icon far larger than they could be.
    std::vector<MessageBytes> announcing = {{0x7C, 0x7F, 0xFF, 0xFF, 0xFF, 0x80}};
    {
        netkit::BitStream members;
        members.Write(uint8_t{135});
        members.WriteCompressed(uint32_t{kSceneClan});
        members.WriteCompressed(0xFFFFFFFFu);
        announcing.push_back(BytesOf(members));
        announcing.push_back(AnnouncingUpgradeList(0x10000000u));
        netkit::BitStream icon;
        icon.Write(uint8_t{139});
        icon.WriteCompressed(uint32_t{kSceneClan});
        icon.Write(0x7FFFFFFFu);
        announcing.push_back(BytesOf(icon));
    }
    for (const MessageBytes& message : announcing) {
        scene->Prepare();
        {
            // The dispatcher reads on this thread; the scene's other threads
            // allocate at their own pace.
            engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
            scene->Dispatch(message.data(), message.size());
            EXPECT_LT(watch.largest(), 4096u) << int(message[0]);
        }
        scene->Settle();
    }
}

// An entry under a hero the scene lacks, like the deletion of the player's
// robot, loses the robot, so that the scene loads its world again for every
// message: each load starts a mesh job of the terrain whose completion, run
// by the next frame, lets go of the mesh. Nothing may pile up over the
// messages.
TEST_F(DispatcherRobustness, LosingThePlayersRobotOverAndOverKeepsNoMemory)
{
    if (!engine::testing::AllocationWatch::available())
        GTEST_SKIP() << "the count needs AddressSanitizer";
    EntityDeletedMessage deleted;
    deleted.entityId = kScenePlayerRobot;
    const std::pair<const char*, MessageBytes> losses[] = {
        {"an entry under an absent hero", BytesOf(GameEntered(999999))},
        {"the robot deleted", BytesOf(deleted)},
    };
    for (const auto& [what, message] : losses) {
        SCOPED_TRACE(what);
        const auto send = [&](int times) {
            for (int i = 0; i < times; ++i)
                scene->Send(message.data(), message.size());
        };
        send(10);
        const size_t before = engine::testing::AllocationWatch::currentlyAllocated();
        send(60);
        const size_t after = engine::testing::AllocationWatch::currentlyAllocated();
        EXPECT_LT(after, before + (1u << 20)) << after - before << " bytes more";
    }
}

// Readers whose messages reach the screens' data only while a screen is
// open, read directly: the clan politics announcing 0xFFFFFFFF clans, and a
// poll announcing as many variants.
TEST(ScreenDataCounts, AnnouncedCountsAllocateNothingTheBodyCannotHold)
{
    if (!engine::testing::AllocationWatch::available())
        GTEST_SKIP() << "the watch needs AddressSanitizer";
    netkit::BitStream politic;
    politic.WriteCompressed(0xFFFFFFFFu);
    netkit::BitStream poll;
    poll.Write(uint8_t{1});
    for (int text = 0; text < 4; ++text)
        BitStreamWriteString(poll, "");
    poll.WriteCompressed(0u); // value
    poll.Write(uint8_t{0});   // mode
    poll.Write(false);        // no integers
    poll.WriteCompressed(0u); // no strings
    poll.WriteCompressed(0xFFFFFFFFu);

    engine::testing::AllocationWatch watch(engine::testing::AllocationWatch::Scope::ThisThread);
    ClanPoliticMessage clans;
    EXPECT_FALSE(clans.Read(politic));
    EXPECT_TRUE(clans.clans.empty());
    PollsMessage polls;
    EXPECT_FALSE(polls.Read(poll));
    EXPECT_EQ(polls.kind, 1);
    EXPECT_TRUE(polls.details.variants.empty());
    EXPECT_LT(watch.largest(), 4096u);
}

} // namespace
