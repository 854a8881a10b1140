/*
 * Checks the client's frame update. UpdateClient splits each frame's time into whole 40 ms ticks
 * and carries the rest into the next frame. The fixtures open a "Ticker" dialog whose worker
 * counts the ticks it gets, so g_dialogTicks tells how many ticks ran. Other tests check that the
 * world ticks only in a view with a world, that packets wait without a peer or under the stop
 * flag, and that the toolkit hooks read the client and fall back once it goes.
 */
#include "game/client/Client.h"

#include "game/model/Entity.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/RecordingEntity.h"

#include "netkit/PeerInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::MadeClientFixture;
using game::testing::LoopbackClient;

namespace {

// The 40 ms ticks the dialog manager gave the open "Ticker" dialog.
int g_dialogTicks = 0;

// Counts tick events, then passes every event to the default worker so the dialog otherwise
// behaves as usual.
int32_t countTicks(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventTick)
        ++g_dialogTicks;
    return DialogItemDefaultWorker(item, event, a, p);
}

class ClientTicks : public MadeClientFixture {
protected:
    void SetUp() override
    {
        MadeClientFixture::SetUp();
        openTicker();
    }
    // A new client starts with no frame time left over.
    Client& freshClient()
    {
        // The current client may carry frame time left over, so it is ended and a new one is made,
        // with the interface loaded and the Ticker dialog opened again.
        ShutdownGame();
        makeClient();
        loadInterface();
        openTicker();
        return client();
    }
    void openTicker()
    {
        g_dialogTicks = 0;
        // The worker is registered before opening, since the Ticker layout names "Ticker_Count" as
        // its worker.
        client().dialogManager.GetWorkers().Add("Ticker_Count", countTicks);
        ASSERT_TRUE(client().dialogManager.OpenDialog("Ticker"));
    }
};

} // namespace

TEST_F(ClientTicks, FramesRunWholeTicksOf40MillisecondsAndKeepTheRest)
{
    const struct {
        float frame;
        int ticks;
        int32_t clock;
        int32_t currentTime;
    } cases[] = {
        {0.1f, 2, 80, 100},
        {0.039f, 0, 0, 39},
        {0.04f, 1, 40, 40},
        {2.0f, 50, 2000, 2000},
    };
    // Worked cases: 0.1 s is 100 ms, two ticks, clock 80, with 20 ms kept; 0.039 s runs no tick;
    // 0.04 s runs exactly one; 2 s runs 50. currentTime counts the whole frame in milliseconds,
    // the game clock only whole ticks.
    for (const auto& c : cases) {
        Client& fresh = freshClient();
        UpdateClient(c.frame);
        EXPECT_EQ(g_dialogTicks, c.ticks) << c.frame;
        EXPECT_EQ(fresh.gameClock, c.clock) << c.frame;
        EXPECT_EQ(fresh.currentTime, c.currentTime) << c.frame;
        EXPECT_EQ(fresh.lastFrameTime, c.frame);
        // The interface is updated once per frame, however many ticks run, with the frame's full
        // time.
        EXPECT_EQ(fresh.interface.updateCalls, 1);
        EXPECT_EQ(fresh.interface.lastUpdateTime, c.frame);
    }
}

TEST_F(ClientTicks, TheRestOfAFrameCountsTowardsTheNextTick)
{
    // Gives clock 80 with 20 ms left over; the zero frame after it adds nothing.
    UpdateClient(0.1f);
    UpdateClient(0.0f);
    EXPECT_EQ(client().gameClock, 80);
    EXPECT_EQ(client().currentTime, 100);
    // 0.02 s were left: 0.02 more make one tick.
    UpdateClient(0.02f);
    EXPECT_EQ(client().gameClock, 120);
    EXPECT_EQ(g_dialogTicks, 3);

    // A long run of uneven frames loses no tick to rounding.
    for (int frame = 0; frame < 600; ++frame)
        UpdateClient(1.0f / 60.0f);
    // 600 frames of 1/60 s make 10000 ms; at most one tick may still be pending, hence the 40 ms
    // slack.
    EXPECT_GE(client().gameClock, 120 + 10000 - 40);
    EXPECT_EQ(client().gameClock % 40, 0);
    // Each tick moves the clock by exactly 40 and ticks the dialog once.
    EXPECT_EQ(g_dialogTicks, client().gameClock / 40);
}

TEST_F(ClientTicks, TheWorldTicksOnlyInAViewWithAWorld)
{
    std::vector<game::testing::EntityEventRecord> events;
    game::testing::RecordingEntity<Entity> marker(&events);
    client().interface.targetMarker = &marker;
    WorldManager& worlds = client().worldManager;

    // View mode 0 with a world loaded, then view mode 1 with none: the world does not tick in
    // either, but the dialogs still get the 4 ticks of both frames.
    client().interface.viewMode = 0;
    worlds.LoadWorld("Valley");
    UpdateClient(0.08f);
    client().interface.viewMode = 1;
    worlds.UnloadWorlds();
    UpdateClient(0.08f);
    EXPECT_EQ(worlds.GetTickCounter(), 0);
    EXPECT_EQ(client().interface.updateTrackedObjectsCalls, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(g_dialogTicks, 4);

    worlds.LoadWorld("Valley");
    UpdateClient(0.08f);
    // In view mode 1 with a world, 0.08 s gives two ticks; each ticks the world, updates the
    // tracked objects and sends the target marker one event of type 1 with zero arguments.
    EXPECT_EQ(worlds.GetTickCounter(), 2);
    EXPECT_EQ(client().interface.updateTrackedObjectsCalls, 2);
    ASSERT_EQ(events.size(), 2u);
    for (const game::testing::EntityEventRecord& event : events)
        EXPECT_TRUE(event.entity == &marker && event.type == 1 && event.a == 0 && event.b == 0);
    EXPECT_EQ(g_dialogTicks, 6);
    // Cleared before the marker, a local, goes out of scope.
    client().interface.targetMarker = nullptr;
}

TEST_F(ClientTicks, TheToolkitReadsTheClientsClockSkyTimeSettingsCameraAndDebugLines)
{
    Client& fresh = freshClient();
    EXPECT_EQ(ToolkitSkyTransitionSeconds(), kSkyTransitionSeconds);
    // A change of sky starts the blend; every frame's time advances it.
    fresh.interface.skyTransitionTime = 0.0f;
    UpdateClient(0.1f);
    UpdateClient(0.25f);
    // 100 ms, then 250 ms: the 20 ms carried plus 250 make 270, six more ticks, so the clock reads
    // 80 + 240 = 320.
    EXPECT_EQ(ToolkitGameClock(), 320);
    // The sum of the frame times since skyTransitionTime was reset: 0.1 + 0.25.
    EXPECT_FLOAT_EQ(ToolkitSkyTransitionSeconds(), 0.35f);

    fresh.settings.antialiasingLevel = 4;
    fresh.settings.anisotropyLevel = 8;
    fresh.settings.soundVolume = 20;
    fresh.settings.musicVolume = 70;
    // The toolkit reads the client's current settings, so changes show without saving.
    EXPECT_EQ(ToolkitIntegerSetting("AntialiasingLevel"), 4);
    EXPECT_EQ(ToolkitIntegerSetting("AnisotropyLevel"), 8);
    EXPECT_EQ(ToolkitIntegerSetting("SoundVolume"), 20);
    EXPECT_EQ(ToolkitIntegerSetting("MusicVolume"), 70);
    EXPECT_EQ(ToolkitIntegerSetting("RenderRange"), 0);
    // Positional sounds are heard at the view camera's eye.
    fresh.interface.camera.eye[0] = 10.0f;
    fresh.interface.camera.eye[2] = -30.0f;
    const engine::Vec3 eye = ToolkitCameraEye();
    EXPECT_EQ(eye.x, 10.0f);
    EXPECT_EQ(eye.z, -30.0f);

    // The updates above may have written a timing report.
    for (std::string& text : fresh.debugLines)
        text.clear();
    for (int line : {0, 1, 8, 9})
        ToolkitDebugLine(line, "line " + std::to_string(line));
    EXPECT_EQ(fresh.debugLines[0], "line 1");
    EXPECT_EQ(fresh.debugLines[7], "line 8");
    for (int line = 1; line < 7; ++line)
        EXPECT_EQ(fresh.debugLines[line], "");

    const TimingSlot before = fresh.timing[Client::kTimingWorldTick];
    GetToolkitClientHooks().beginTiming(Client::kTimingWorldTick);
    GetToolkitClientHooks().endTiming(Client::kTimingWorldTick);
    // A begin and end pair through the toolkit's hooks adds one sample to the client's timing
    // slot.
    EXPECT_EQ(fresh.timing[Client::kTimingWorldTick].count, before.count + 1);

    // Once the client is gone the toolkit runs on its own again.
    ShutdownGame();
    // After ShutdownGame the hooks give the toolkit's own defaults, and the timing hook is
    // cleared.
    EXPECT_EQ(ToolkitGameClock(), 0);
    EXPECT_EQ(ToolkitSkyTransitionSeconds(), kSkyTransitionSeconds);
    EXPECT_EQ(ToolkitIntegerSetting("AntialiasingLevel"), 0);
    EXPECT_EQ(ToolkitCameraEye().x, 0.0f);
    EXPECT_FALSE(GetToolkitClientHooks().beginTiming);
}

TEST_F(ClientTicks, WithoutAPeerNothingIsDispatchedButTicksRun)
{
    const uint8_t message[] = {146};
    client().receiveQueue.push_back(std::make_unique<PacketQueueEntry>(message, 1));
    UpdateClient(0.08f);
    // With no peer, the update leaves the queued message in place with no attempt counted, yet the
    // dialogs get their two ticks.
    EXPECT_EQ(client().receiveQueue.size(), 1u);
    EXPECT_EQ(client().receiveQueue[0]->attempts, 0);
    EXPECT_EQ(g_dialogTicks, 2);
}

using ClientTicksOnline = LoopbackClient;

TEST_F(ClientTicksOnline, WithTheStopFlagNothingIsReceivedButTicksRun)
{
    ASSERT_TRUE(connect());
    // The stop flag is set before the message arrives, so the update must leave it waiting in the
    // peer.
    client().stopFlag = true;
    netkit::BitStream alive;
    const uint8_t id = 146;
    alive.WriteBits(&id, 8);
    ASSERT_TRUE(server.Send(alive, address));
    // Waits until the loopback message is waiting in the client's peer, so the update below has
    // something it could receive.
    ASSERT_TRUE(engine::testing::waitFor([this] { return client().peer->GetWaitingPacketCount() == 1; },
                                         [] { std::this_thread::yield(); }));
    UpdateClient(0.08f);
    EXPECT_EQ(client().peer->GetWaitingPacketCount(), 1u);
    EXPECT_TRUE(client().receiveQueue.empty());
    EXPECT_EQ(client().gameClock, 80);

    client().stopFlag = false;
    // A zero-length frame runs no tick, yet it receives the waiting message, and the traffic
    // counter records it once.
    UpdateClient(0.0f);
    EXPECT_EQ(client().peer->GetWaitingPacketCount(), 0u);
    EXPECT_EQ(client().traffic.Received().byId[146].messages, 1u);
}
