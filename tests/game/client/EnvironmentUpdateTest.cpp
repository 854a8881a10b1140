/*
 * Checks how the client reads an environment update. The scripted server sends a stream built by
 * the Write helpers, the client peer receives it, and Deliver strips the id byte before handing
 * the rest to ReadEnvironmentUpdate. The fixture's WorldManager holds the night environment at
 * index 0 and the sky box. SetUp points the sky box's sink at RecordingSky, so the sky updates it
 * applies can be compared in order. Together the tests pin down which fields each environment
 * takes, that a truncated update fills the missing fields with zero and still reads as done, and
 * that unknown indexes change nothing.
 */
#include "game/client/EnvironmentUpdate.h"

#include "game/world/NightEnvironment.h"
#include "game/world/SkyBoxEnvironment.h"
#include "game/world/SkyBoxSink.h"
#include "game/world/WorldManager.h"

#include "netkit/BitStream.h"
#include "netkit/MessageIdentifiers.h"
#include "tests/netkit/PeerWait.h"
#include "tests/support/GameTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace netkit::testing;

namespace {

// One ApplySkyBox call as the sink saw it; the defaulted equality lets whole vectors of calls be
// compared in a single EXPECT_EQ.
struct SkyCall {
    uint8_t clearFlag;
    uint32_t value;
    bool operator==(const SkyCall&) const = default;
};

// A sink that only records: calls grows by one entry per ApplySkyBox, in arrival order, and is
// never cleared, so its indexes count every sky update since SetUp.
class RecordingSky : public SkyBoxSink {
public:
    void ApplySkyBox(uint8_t clearFlag, uint32_t value) override { calls.push_back({clearFlag, value}); }
    std::vector<SkyCall> calls;
};

// A client peer connected to the scripted server, handing every message 131
// it receives to the reader as the dispatcher does: the id read first.
class EnvironmentUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        client = startClient();
        ASSERT_TRUE(client);
        ASSERT_EQ(connectTo(*client, server.Port()), netkit::CONNECTION_ATTEMPT_STARTED);
        ASSERT_EQ(nextId(*client), netkit::ID_CONNECTION_REQUEST_ACCEPTED);
        ASSERT_TRUE(server.WaitForClient(&address));
        // Routes the sky box's output to sky, so each test can check exactly which calls its
        // deliveries caused.
        manager.GetSkyBox().SetSink(&sky);
    }
    void TearDown() override
    {
        if (client)
            client->Shutdown(0);
    }

    // Sends the stream and reads it on the client's side; false when it did
    // not arrive or the reader did not finish it.
    bool Deliver(const netkit::BitStream& message)
    {
        if (!server.Send(message, address))
            return false;
        const auto bytes = nextPacket(*client);
        // A missing packet, an empty one or one whose first byte is another message id all count
        // as not delivered, so a connection message cannot pass for an update.
        if (!bytes || bytes->empty() || (*bytes)[0] != kEnvironmentUpdateId)
            return false;
        netkit::BitStream stream(bytes->data(), static_cast<uint32_t>(bytes->size()));
        uint8_t id = 0;
        // The id byte is consumed here because ReadEnvironmentUpdate expects the stream to start
        // at the update's own head.
        stream.Read(id);
        return ReadEnvironmentUpdate(stream);
    }

    // The cast relies on index 0 holding a NightEnvironment; the first test checks its kind before
    // reading factors.
    NightEnvironment& Night() { return static_cast<NightEnvironment&>(*manager.GetEnvironment(0)); }

    GameTestServer server{kPassword};
    std::unique_ptr<netkit::PeerInterface> client;
    netkit::SystemAddress address;
    WorldManager manager;
    RecordingSky sky;
};

TEST_F(EnvironmentUpdateTest, TheNightTakesItsThreeFactors)
{
    EXPECT_EQ(Night().GetKind(), Environment::kNight);
    // Values far apart in sign and size, compared with exact equality, show that each float
    // arrives unchanged.
    const float factors[3] = {0.25f, -1.5f, 3.0e6f};
    netkit::BitStream message;
    WriteNightEnvironmentUpdate(message, factors);
    ASSERT_TRUE(Deliver(message));
    EXPECT_EQ(Night().factors[0], 0.25f);
    EXPECT_EQ(Night().factors[1], -1.5f);
    EXPECT_EQ(Night().factors[2], 3.0e6f);
    // A night update never reaches the sky sink.
    EXPECT_TRUE(sky.calls.empty());
}

TEST_F(EnvironmentUpdateTest, TheSkyBoxHandsFlagAndValueToTheSky)
{
    SkyBoxEnvironment& skyBox = manager.GetSkyBox();
    EXPECT_EQ(skyBox.GetKind(), Environment::kSkyBox);
    EXPECT_EQ(skyBox.enabled, 1);
    // Flag 0 with value 7, then flag 1 with the largest uint32_t, so the full 32-bit range of
    // value is exercised.
    for (const SkyCall& update : {SkyCall{0, 7}, SkyCall{1, 0xFFFFFFFF}}) {
        netkit::BitStream message;
        WriteSkyBoxEnvironmentUpdate(message, update.clearFlag != 0, update.value);
        ASSERT_TRUE(Deliver(message));
    }
    EXPECT_EQ(sky.calls, (std::vector<SkyCall>{{0, 7}, {1, 0xFFFFFFFF}}));
    EXPECT_EQ(skyBox.enabled, 1);
    EXPECT_EQ(skyBox.value, 0xFFFFFFFFu);

    // An update that ends before the flag keeps the flag and gives value 0.
    netkit::BitStream off;
    WriteSkyBoxEnvironmentUpdate(off, false, 9);
    ASSERT_TRUE(Deliver(off));
    netkit::BitStream cut;
    WriteEnvironmentUpdateHead(cut, kSkyBoxEnvironmentIndex);
    ASSERT_TRUE(Deliver(cut));
    // The off update adds {0, 9}, so the cut update's {0, 0} at index 3 shows the flag carried
    // over from it and not the earlier 1.
    ASSERT_EQ(sky.calls.size(), 4u);
    EXPECT_EQ(sky.calls[3], (SkyCall{0, 0}));
    EXPECT_EQ(skyBox.enabled, 0);
}

TEST_F(EnvironmentUpdateTest, OtherIndexesAreDoneAndChangeNothing)
{
    // Unused slots, a negative index and the largest int32_t are all read as finished without
    // applying anything, even with three floats trailing.
    for (int32_t index : {7, 2, -1, 0x7FFFFFFF}) {
        netkit::BitStream message;
        WriteEnvironmentUpdateHead(message, index);
        // Fields as a night update would carry them.
        for (float factor : {0.1f, 0.2f, 0.3f})
            message.Write(factor);
        ASSERT_TRUE(Deliver(message)) << index;
    }
    // Cut inside the head.
    netkit::BitStream shortHead;
    shortHead.Write(kEnvironmentUpdateId);
    shortHead.Write(uint16_t{0});
    // Even a head cut short reads as done.
    ASSERT_TRUE(Deliver(shortHead));
    // 0.95 is what each factor holds in a fresh fixture, so it shows that none of the messages
    // above reached the night environment.
    for (float factor : Night().factors)
        EXPECT_EQ(factor, 0.95f);
    EXPECT_TRUE(sky.calls.empty());

    // A night update cut after its first factor: the factors it lacks are 0.
    netkit::BitStream cut;
    WriteEnvironmentUpdateHead(cut, kNightEnvironmentIndex);
    cut.Write(0.5f);
    ASSERT_TRUE(Deliver(cut));
    EXPECT_EQ(Night().factors[0], 0.5f);
    EXPECT_EQ(Night().factors[1], 0.0f);
    EXPECT_EQ(Night().factors[2], 0.0f);
}

TEST(EnvironmentUpdate, WithoutAWorldManagerTheUpdateGoesNowhere)
{
    // No WorldManager exists outside the fixture, so the stream is read directly, without a
    // network, and the test only checks that the reader finishes with nowhere to apply the
    // factors.
    ASSERT_EQ(GetWorldManager(), nullptr);
    netkit::BitStream stream;
    const float factors[3] = {1.0f, 2.0f, 3.0f};
    WriteNightEnvironmentUpdate(stream, factors);
    uint8_t id = 0;
    ASSERT_TRUE(stream.Read(id));
    EXPECT_EQ(id, kEnvironmentUpdateId);
    EXPECT_TRUE(ReadEnvironmentUpdate(stream));
}

} // namespace
