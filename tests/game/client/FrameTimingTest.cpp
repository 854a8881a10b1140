/*
 * Tests the client's timing bookkeeping: the frames-per-second window, the per-slot timing report
 * and the text DrawDebugOverlay builds for each overlay mode. FrameTiming uses a FakeClock, so the
 * millisecond timer moves only through AdvanceMs. The game clock moves through UpdateClient,
 * frames are counted by DrawClient, and Second strings these into one game second. ReportTiming
 * turns slot counts and totals into debugLines and opens a new window, and UpdateClient reports
 * once more than ten seconds have passed. The online fixture connects over loopback so the ping
 * and connection overlays can be checked against the peer.
 */
#include "game/client/Client.h"

#include "game/base/StartupValues.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/FakeClock.h"

#include "engine/base/Clock.h"
#include "netkit/PeerInterface.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::LoopbackClient;
using game::testing::MadeClientFixture;

namespace {

// A client whose millisecond timer moves only when told to.
class FrameTiming : public MadeClientFixture {
protected:
    void SetUp() override
    {
        MadeClientFixture::SetUp();
        // The window starts at the client's present time, so later AdvanceMs calls measure the
        // window from fixture setup.
        ClockOrigin = MillisecondTimer();
        client().timing[Client::kTimingWindow].start = ClientNow();
    }
    // Converts milliseconds into FakeClock ticks, so 10000 moves the timer ten seconds whatever
    // the tick rate.
    void AdvanceMs(int64_t ms) { clock.advance(ms * engine::Clock::kTicksPerSecond / 1000); }
    std::string Overlay(int32_t mode)
    {
        client().settings.overlayMode = mode;
        client().DrawDebugOverlay();
        return client().overlayText;
    }
    // One second of the game clock at 25 ticks, with the draws of each tick.
    void Second(int drawsPerTick)
    {
        // 25 updates of 0.04 s add up to 1000 ms of game time; the window closes on the first draw
        // after the update that reaches it.
        for (int tick = 0; tick < 25; ++tick) {
            UpdateClient(0.04f);
            for (int draw = 0; draw < drawsPerTick; ++draw)
                DrawClient();
        }
    }

    engine::testing::FakeClock clock;
};

} // namespace

TEST_F(FrameTiming, BeforeTheFirstReportTheCountersOverlayHasFourLines)
{
    for (int i = 0; i < 7; ++i)
        client().worldCounters[i] = i + 1;
    const uint8_t message[] = {146};
    client().receiveQueue.push_back(std::make_unique<PacketQueueEntry>(message, 1));
    client().receiveQueue.push_back(std::make_unique<PacketQueueEntry>(message, 1));
    // With counters 1..7 the mapping shows in the text: Passive shows counters[2], around [1],
    // visible [0] and cut [5]; Active shows [4], visible [3] and cut [6]. Packets work counts the
    // two queued entries, and the minimum still holds its starting value 2147483648.0.
    EXPECT_EQ(Overlay(3), "FPS: 0.0 min: 2147483648.0\nPackets work: 2\nPassive: 3 around: 2 visible: 1 cut: 6\n"
                          "Active: 5 visible: 4 cut: 7");

    client().ReportTiming();
    const std::string overlay = Overlay(3);
    const Client& c = client();
    // After a report the seven lines follow the counters block in the order 0, 2, 1, 3, 4, 5, 6,
    // not in index order.
    EXPECT_EQ(overlay.substr(overlay.find("cut: 7") + 6),
              "\n" + c.debugLines[0] + "\n" + c.debugLines[2] + "\n" + c.debugLines[1] + "\n" + c.debugLines[3] + "\n"
                  + c.debugLines[4] + "\n" + c.debugLines[5] + "\n" + c.debugLines[6]);

    // Offline, modes 0, 5, -1 and 4 give no text; mode 4 has content only with a connection, as
    // the online test shows.
    for (int mode : {0, 5, -1, 4})
        EXPECT_EQ(Overlay(mode), "") << mode;
    EXPECT_EQ(Overlay(1), "FPS: 0.0");
    EXPECT_EQ(Overlay(2), "FPS: 0.0   PING: 0");
}

TEST_F(FrameTiming, TheFrameRateWindowClosesEveryGameSecondWhateverTheFrames)
{
    Client::FrameRate& rate = client().frameRate;
    // Second(1): the 25th draw lands at 1000 ms and closes the window with 25 frames, leaving 0.
    Second(1);
    EXPECT_EQ(rate.windowStart, 1000);
    EXPECT_EQ(rate.frames, 0);
    EXPECT_FLOAT_EQ(rate.current, 25.0f);
    // Second(3): at 2000 ms the first draw of the last tick closes the window with 24*3+1 = 73
    // frames, and its two remaining draws start the next count.
    Second(3);
    EXPECT_EQ(rate.windowStart, 2000);
    EXPECT_EQ(rate.frames, 2);
    EXPECT_FLOAT_EQ(rate.current, 73.0f);
    EXPECT_FLOAT_EQ(rate.minimum, 25.0f);
    // A frame that skips the whole second still closes the window once.
    UpdateClient(1.2f);
    // 1.2 s passes in one update, so this draw closes the window at 3200. windowStart is set to
    // now rather than advanced by 1000, and 3 frames over 1200 ms give 2.5.
    DrawClient();
    EXPECT_EQ(rate.windowStart, 3200);
    EXPECT_FLOAT_EQ(rate.current, 3.0f * 1000.0f / 1200.0f);
    EXPECT_FLOAT_EQ(rate.minimum, 2.5f);
    EXPECT_EQ(Overlay(1), "FPS: 2.5");

    // After a new game view the minimum comes from the next closed window.
    ResetGameView(0);
    // ResetGameView puts the minimum back to its start, so the next window's 24*2+1 = 49 becomes
    // the minimum instead of the earlier 2.5.
    EXPECT_FLOAT_EQ(rate.minimum, 2147483648.0f);
    Second(2);
    EXPECT_FLOAT_EQ(rate.minimum, 49.0f);
}

TEST_F(FrameTiming, TheReportTurnsTheSlotsIntoSevenLinesAndStartsANewWindow)
{
    Client& c = client();
    // Ten seconds in the window turn each count into a rate: 250 counts give 25.00 per second and
    // 100 give 10.00.
    AdvanceMs(10000);
    const struct {
        int slot;
        int32_t count;
        int32_t total;
    } slots[] = {{1, 250, 500}, {4, 250, 3000}, {5, 100, 1500}, {6, 250, 200}, {7, 250, 700},
                 {8, 100, 250}, {9, 250, 40},  {10, 10, 1230}, {11, 10, 4560}, {12, 250, 2000}};
    for (const auto& s : slots) {
        c.timing[s.slot].count = s.count;
        c.timing[s.slot].total = s.total;
    }
    // Each total appears twice, divided by 1000 in the first line of a pair and by 10000 in the
    // second. So slot 1's 500 gives R:0.50 and R2:0.05, and slot 10's 1230 gives D1:1.23 and
    // D1_F:0.12.
    c.ReportTiming();
    EXPECT_EQ(c.debugLines[0], "R_FPS: 25.00   W_FPS: 10.00  I_FPS: 25.00");
    EXPECT_EQ(c.debugLines[1], "R:0.50 W: 1.50 D:0.25 I:0.04");
    EXPECT_EQ(c.debugLines[2], "R2:0.05 W2: 0.15 D2:0.03 I2:0.00");
    EXPECT_EQ(c.debugLines[3], "RP:0.20 PP: 0.70 CW: 3.00");
    EXPECT_EQ(c.debugLines[4], "RP2:0.02 PP2:0.07 CW2: 0.30");
    EXPECT_EQ(c.debugLines[5], "D1:1.23 D2: 4.56 D1_F:0.12 D2_F:0.46");
    EXPECT_EQ(c.debugLines[6], "CI:2.00 CI2: 0.20");
    EXPECT_EQ(c.debugLines[7], "");
    // The report zeroes every slot, the window slot included, and then restarts the window at the
    // present time.
    for (int slot = 0; slot < Client::kTimingSlotCount; ++slot) {
        EXPECT_EQ(c.timing[slot].count, 0) << slot;
        EXPECT_EQ(c.timing[slot].total, 0) << slot;
    }
    EXPECT_EQ(c.timing[Client::kTimingWindow].start, ClientNow());
}

TEST_F(FrameTiming, TheUpdateReportsOnlyAfterTenSeconds)
{
    Client& c = client();
    AdvanceMs(10000);
    // At exactly 10000 ms nothing is reported and one more millisecond triggers it, so the window
    // must exceed ten seconds.
    UpdateClient(0.0f);
    EXPECT_EQ(c.debugLines[0], "");
    AdvanceMs(1);
    UpdateClient(0.0f);
    EXPECT_NE(c.debugLines[0], "");
    EXPECT_EQ(c.timing[Client::kTimingWindow].start, ClientNow());
    // The update that reported is the new window's first run, timed from
    // its own start.
    EXPECT_EQ(c.timing[Client::kTimingUpdate].count, 1);
    EXPECT_EQ(c.timing[Client::kTimingUpdate].total, 0);
}

using FrameTimingOnline = LoopbackClient;

TEST_F(FrameTimingOnline, ThePingAndConnectionOverlaysAskTheKit)
{
    // Connects first, because the ping and connection overlays read from the peer's first
    // connected system.
    ASSERT_TRUE(connect());
    client().settings.overlayMode = 4;
    client().DrawDebugOverlay();
    const std::string connection = client().overlayText;
    EXPECT_EQ(connection.rfind("Ping last: ", 0), 0u) << connection;
    EXPECT_NE(connection.find(" avg: "), std::string::npos) << connection;
    EXPECT_NE(connection.find("\nMessages sent:"), std::string::npos) << connection;
    EXPECT_NE(connection.find("Ping variance (ms):"), std::string::npos) << connection;

    client().settings.overlayMode = 2;
    client().DrawDebugOverlay();
    const std::string ping = client().overlayText;
    ASSERT_EQ(ping.rfind("FPS: 0.0   PING: ", 0), 0u) << ping;
    // 17 is the length of the prefix "FPS: 0.0   PING: ", so the rest is the number shown.
    const int shown = std::stoi(ping.substr(17));
    netkit::PeerInterface& peer = *client().peer;
    EXPECT_EQ(shown, peer.GetLastPing(peer.GetSystemAddressFromIndex(0)));

    // After disconnecting, mode 4 has nothing to report and the overlay is empty.
    client().Disconnect();
    client().settings.overlayMode = 4;
    client().DrawDebugOverlay();
    EXPECT_EQ(client().overlayText, "");
}
