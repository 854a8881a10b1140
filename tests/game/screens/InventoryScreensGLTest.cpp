// The amount chooser needs the engine's text field, which exists only with
// a window: these drags run in game in the engine's window.

#include "tests/game/screens/DialogsNode.h"
#include "tests/game/screens/InventoryScreensFixture.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

using namespace inventory_testing;

namespace {

class InventoryScreensGL : public InventoryScreens {
protected:
    void SetUp() override
    {
        window = std::make_unique<engine::testing::DirectorGLFixture>(DialogManager::kUiWidth, DialogManager::kUiHeight);
        KORVANT_REQUIRE_GL_CONTEXT(*window);
        InventoryScreens::SetUp();
    }
    void TearDown() override
    {
        InventoryScreens::TearDown();
        window.reset();
    }

    // One frame of the game with the screens drawn.
    void DrawnFrame()
    {
        Frame();
        game::testing::DrawDialogs(*window, dialogs(), _sceneRunning);
    }

    std::unique_ptr<engine::testing::DirectorGLFixture> window;

private:
    bool _sceneRunning = false;
};

} // namespace

TEST_F(InventoryScreensGL, AStackOpensTheAmountChooserWhoseChoiceTheMoveCarries)
{
    ScriptPlayer();
    ScriptItem(kRockets, game::testing::kRockets, In(kRobot, 0, 0), 5);
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));
    const size_t replaces = Count(kMsgReplaceItem);

    Drag(SlotOf("InvCargo", 0), SlotOf("InvInst", 14));
    ASSERT_TRUE(dialogs().IsOpen("ItemsAmount"));
    auto* field = Local("ItemsAmount", 12)->AsTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "5");
    for (int i = 0; i < 6; ++i)
        Click(Local("ItemsAmount", 10));
    EXPECT_EQ(field->GetText(), "1");
    Hold(kKeyCtrl, true);
    Key(kKeyLeft);
    Hold(kKeyCtrl, false);
    EXPECT_EQ(field->GetText(), "0");
    Click(Local("ItemsAmount", 4));
    // The OK button's command closes the chooser; nothing was sent for 0.
    RunCommands();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ItemsAmount"); }));
    ExpectNoItemRequests(replaces, Count(kMsgDropItem));

    // Cancelled, the stack shows again once the server's state is shown.
    MoveResult(2);
    ASSERT_EQ(Shown("InvCargo", 0), kRockets);
    Drag(SlotOf("InvCargo", 0), SlotOf("InvInst", 14));
    ASSERT_TRUE(dialogs().IsOpen("ItemsAmount"));
    field = Local("ItemsAmount", 12)->AsTextField();
    field->SetText("3");
    Click(Local("ItemsAmount", 4));
    ReplaceItemRequest move;
    ASSERT_TRUE(server.WaitForRequest(move, replaces));
    ExpectMove(move, kRobot, 1, 14, kRockets, 3);
    RunCommands();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ItemsAmount"); }));
}

TEST_F(InventoryScreensGL, AnUnreadableOrOverflowingAmountSendsNothing)
{
    ScriptPlayer();
    ScriptItem(kRockets, game::testing::kRockets, In(kRobot, 0, 0), 5);
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    const size_t drops = Count(kMsgDropItem);
    for (const char* typed : {"", "abc", "99999999999", "-4", "0"}) {
        DragToPoint(SlotOf("InvCargo", 0), 200.0f, 300.0f);
        ASSERT_TRUE(dialogs().IsOpen("ItemsAmount")) << typed;
        Local("ItemsAmount", 12)->AsTextField()->SetText(typed);
        Click(Local("ItemsAmount", 4));
        RunCommands();
        ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ItemsAmount"); })) << typed;
        MoveResult(0);
    }
    ExpectNoItemRequests(Count(kMsgReplaceItem), drops);

    // A number past the stack is the whole stack.
    DragToPoint(SlotOf("InvCargo", 0), 200.0f, 300.0f);
    Local("ItemsAmount", 12)->AsTextField()->SetText("12");
    Click(Local("ItemsAmount", 4));
    DropItemRequest drop;
    ASSERT_TRUE(server.WaitForRequest(drop, drops));
    EXPECT_EQ(drop.itemId, kRockets);
    EXPECT_EQ(drop.amount, 5u);
}


TEST_F(InventoryScreensGL, AKitHeldUnderTheRightButtonIsUsedAgainEachTimeMoreThanHalfASecondOfGameTimePassed)
{
    // The ore as a repair kit (kind 11): used at the press and again while
    // the button stays down.
    UsedAsKind kit(kOrePrototype, 11);
    ScriptPlayer();
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 0), 5);
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    DrawnFrame();
    const auto usesAt = [&](int32_t since, int32_t ms) {
        // Each frame is one 40 ms tick of the game's clock.
        while (client().gameClock - since < ms)
            DrawnFrame();
        EXPECT_EQ(client().gameClock - since, ms);
        EXPECT_TRUE(Fence());
        return Count(kMsgUseItem);
    };

    PointAt(SlotOf("InvCargo", 0));
    Press(true, kRightButton);
    const int32_t pressed = client().gameClock;
    // Once at the press, then at the first tick past 500 ms of game time
    // since the last use, and so on.
    EXPECT_EQ(usesAt(pressed, 480), 1u);
    EXPECT_EQ(usesAt(pressed, 520), 2u);
    EXPECT_EQ(usesAt(pressed, 1000), 2u);
    EXPECT_EQ(usesAt(pressed, 1040), 3u);
    for (size_t skip = 0; skip < 3; ++skip) {
        UseItemRequest use;
        ASSERT_TRUE(server.WaitForRequest(use, skip));
        EXPECT_EQ(use.itemId, kOre);
    }
    // Let go, the kit is no longer used, however long the game goes on.
    Press(false, kRightButton);
    const int32_t released = client().gameClock;
    EXPECT_EQ(usesAt(released, 2000), 3u);
    // The right button moved nothing: the kit is where it was.
    EXPECT_EQ(Count(kMsgReplaceItem), 0u);
    EXPECT_EQ(Shown("InvCargo", 0), kOre);
}
