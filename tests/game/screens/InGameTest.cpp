/*
 * Checks the in-game fixture end to end. A scripted player robot and a five-rocket stack in the
 * robot's slot 3 exist once the game is entered. The world view and the game's HUD with its chat
 * display are open. A chat line and an item move sent by the client reach the test server with
 * every field intact.
 */
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/client/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

using game::testing::InGameTest;

namespace {

// Server id scripted for the rocket stack; Find looks the entity up by it.
constexpr uint32_t kInGameRockets = 20;

class InGame : public InGameTest {};

} // namespace

// The fixture itself: the entities the server scripted are there, the HUD
// is open over the world, and requests reach the server whole.
TEST_F(InGame, TheScriptedPlayerEntersWithTheHudOpenAndItsRequestsReachTheServer)
{
    ScriptPlayer();
    ScriptItem(kInGameRockets, game::testing::kRockets, In(kRobot, 0, 3), 5);
    ASSERT_TRUE(EnterGame());

    Entity* robot = Find(kRobot);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(client().interface.GetRobot(), robot);
    EXPECT_EQ(client().interface.viewMode, Interface::kViewWorld);
    EXPECT_NE(Root("Game"), nullptr);
    EXPECT_NE(ItemOf("Game", {"Chat", "ChatDisplay"}), nullptr);
    Entity* rockets = Find(kInGameRockets);
    ASSERT_NE(rockets, nullptr);
    ASSERT_TRUE(rockets->IsItem());
    // The place holds the robot's client handle, while the move request below carries the robot's
    // server id, kRobot.
    EXPECT_EQ(static_cast<Item*>(rockets)->GetPlace().container, robot->GetHandle());
    EXPECT_EQ(static_cast<Item*>(rockets)->GetPlace().slot, 3);
    EXPECT_EQ(static_cast<Item*>(rockets)->GetStackAmount(), 5u);

    client().SendChatMessage("hello", 3, 0);
    ChatRequest line;
    ASSERT_TRUE(server.WaitForRequest(line));
    EXPECT_EQ(line.text, "hello");
    EXPECT_EQ(line.channel, 3);
    EXPECT_FALSE(line.speaks);

    ItemPlace from;
    from.container = robot->GetHandle();
    from.slot = 3;
    ItemPlace to = from;
    // Only kind and slot differ from `from`, so the request's kind 1 and index 9 can only have
    // come from `to`.
    to.kind = 1;
    to.slot = 9;
    SendReplaceItem(rockets->GetHandle(), 2, from, to);
    ReplaceItemRequest move;
    ASSERT_TRUE(server.WaitForRequest(move));
    EXPECT_EQ(move.containerId, kRobot);
    EXPECT_EQ(move.kind, 1);
    EXPECT_EQ(move.index, 9);
    EXPECT_EQ(move.itemId, kInGameRockets);
    EXPECT_EQ(move.amount, 2u);

    EXPECT_TRUE(Settle());
}
