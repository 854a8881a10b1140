/*
 * Tests the notice shown when the player's robot is destroyed, and the respawn request it sends.
 * Die draws the countdown delay the same way the interface does, installs a request tap that
 * records the client time of each outgoing respawn request, and then opens the notice. The tests
 * step frames against that delay and check three things: the countdown sends exactly one request
 * on its first tick past the delay, the OK button sends one at once, and the button stays disabled
 * while a given wreck still exists. ExpectOneRespawnAtTheServer then checks on the server side
 * that only one request arrived.
 */
#include "game/base/RandomRange.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

constexpr uint32_t kWreck = 8;

// The player in game, its robot just destroyed; every respawn request the
// client sends is noted with the client time it went out at.
class RobotDeathInGame : public InGameTest {
protected:
    void TearDown() override
    {
        // The tap captures this fixture, so it is cleared before the base class tears the client
        // down.
        SetRequestTap({});
        InGameTest::TearDown();
    }

    // Opens the notice as the interface does, on the reset random source;
    // the delay it drew.
    int32_t Die(uint32_t wreckHandle = 0)
    {
        // Resetting before and after the draw makes the interface's own draw, taken from the same
        // reset state, give this delay too.
        ResetRandomRange();
        const int32_t delay = RandomRange(7000, 12000);
        ResetRandomRange();
        SetRequestTap([this](const netkit::BitStream& request) {
            // A request counts as a respawn by its first byte alone, so empty streams are skipped
            // before reading it.
            if (request.GetNumberOfBytesUsed() > 0 && request.GetData()[0] == RespawnRequest::kId)
                respawns.push_back(client().currentTime);
        });
        // All elapsed times in the tests are measured from here, just before the notice opens.
        start = client().currentTime;
        client().interface.OnRobotDestroyed(static_cast<intptr_t>(wreckHandle));
        EXPECT_TRUE(dialogs().IsOpen("RobotDeath"));
        return delay;
    }

    DialogItem* Ok()
    {
        DialogItem* root = Root("RobotDeath");
        // The OK button is the item whose id is three past the dialog's root.
        return root ? dialogs().FindItem(root->id + 3) : nullptr;
    }

    void ClickOk()
    {
        DialogItem* ok = Ok();
        ASSERT_NE(ok, nullptr);
        PointerEvent pointer;
        // The button acts on the left button's release, and a default pointer event is enough for
        // that.
        ok->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }

    // Frames until the client time is past the end.
    void FramesPast(int32_t end)
    {
        // Stops on the first frame whose elapsed time exceeds end, e.g. end 9000 runs frames until
        // 9001 or more.
        while (client().currentTime - start <= end)
            Frame();
    }

    // The server read exactly one respawn request, and nothing else came
    // after it before a later request.
    void ExpectOneRespawnAtTheServer()
    {
        RespawnRequest respawn;
        ASSERT_TRUE(server.WaitForRequest(respawn));
        // The chat line works as a fence: because the server reads requests in order, once "after"
        // arrives every earlier respawn has been read and the count is final.
        client().SendChatMessage("after", 2, 0);
        ChatRequest line;
        ASSERT_TRUE(server.WaitForRequest(line));
        EXPECT_EQ(line.text, "after");
        EXPECT_EQ(server.MessagesWithId(RespawnRequest::kId).size(), 1u);
    }

    std::vector<int32_t> respawns;
    int32_t start = 0;
};

} // namespace

TEST_F(RobotDeathInGame, TheCountdownAsksForTheRespawnOnceOnTheFirstTickPastTheDelay)
{
    ASSERT_TRUE(EnterGame());
    const int32_t delay = Die();
    EXPECT_GE(delay, 7000);
    EXPECT_LE(delay, 12000);
    EXPECT_FALSE(dialogs().IsOpen("InvCargo"));
    ASSERT_NE(Ok(), nullptr);
    EXPECT_TRUE(Ok()->IsEnabled());

    int32_t firstPast = -1;
    // The 1000 ms margin bounds the loop if no tick ever passes the delay.
    while (firstPast < 0 && client().currentTime - start <= delay + 1000) {
        const int32_t clock = client().gameClock;
        Frame();
        // Frames that leave the game clock unchanged are not countdown ticks, so nothing is
        // checked on them.
        if (client().gameClock == clock)
            continue;
        const int32_t elapsed = client().currentTime - start;
        if (elapsed > delay) {
            firstPast = client().currentTime;
            break;
        }
        ASSERT_TRUE(respawns.empty()) << "at " << elapsed << " of " << delay;
        // The label shows the whole seconds left, truncated, e.g. delay 9500 at elapsed 2600 gives
        // 6900 / 1000 = 6, so "OK [ 6 ]".
        ASSERT_EQ(Ok()->AsText()->GetShownText(), "OK [ " + std::to_string((delay - elapsed) / 1000) + " ]");
    }
    // One respawn, stamped with the client time of the first tick past the delay.
    EXPECT_EQ(respawns, std::vector<int32_t>{firstPast});
    EXPECT_FALSE(Ok()->IsEnabled());

    // Neither the button nor more time asks again.
    ClickOk();
    FramesPast(delay + 2000);
    EXPECT_EQ(respawns.size(), 1u);
    ExpectOneRespawnAtTheServer();
}

TEST_F(RobotDeathInGame, OkAsksAtOnceAndTheCountdownThenNoMore)
{
    ASSERT_TRUE(EnterGame());
    const int32_t delay = Die();
    Frames(5);
    EXPECT_TRUE(respawns.empty());
    ClickOk();
    EXPECT_EQ(respawns.size(), 1u);
    EXPECT_FALSE(Ok()->IsEnabled());
    ClickOk();
    FramesPast(delay + 1000);
    EXPECT_EQ(respawns.size(), 1u);
    ExpectOneRespawnAtTheServer();
}

TEST_F(RobotDeathInGame, OkWaitsForTheWreckToGo)
{
    ScriptPlayer();
    ScriptRobot(kWreck, At(14, 9), "Wreck");
    ASSERT_TRUE(EnterGame());
    Entity* wreck = Find(kWreck);
    ASSERT_NE(wreck, nullptr);
    // With a wreck handle, OK stays disabled until that entity is deleted.
    Die(wreck->GetHandle());
    EXPECT_FALSE(Ok()->IsEnabled());

    EntityDeletedMessage deleted;
    deleted.entityId = kWreck;
    Send(deleted);
    // Settle lets the client process the deletion before the button is checked.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Ok()->IsEnabled());
    ClickOk();
    EXPECT_EQ(respawns.size(), 1u);
    ExpectOneRespawnAtTheServer();
}
