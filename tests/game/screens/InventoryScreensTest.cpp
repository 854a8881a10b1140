// The drags that need no window (the amount chooser's typed numbers are in
// InventoryScreensGLTest.cpp).

#include "tests/game/screens/InventoryScreensFixture.h"

using namespace inventory_testing;

// Until the server's replacement message arrives, the client shows the dragged item in neither
// slot.
TEST_F(InventoryScreens, AnItemDraggedFromTheCargoToAnEmptyEquipmentSlotMovesWhenTheServerSaysSo)
{
    ScriptPlayer();
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));
    // The equipment brings the cargo with it.
    ASSERT_TRUE(dialogs().IsOpen("InvCargo"));
    // Twenty-two equipment slots; the indices 8, 9 and 20 used by these tests all lie inside them.
    ASSERT_EQ(Slots("InvInst").size(), 22u);
    EXPECT_EQ(Shown("InvCargo", 0), kBlaster);

    Drag(SlotOf("InvCargo", 0), SlotOf("InvInst", 8));
    ReplaceItemRequest move;
    ASSERT_TRUE(server.WaitForRequest(move));
    // Kind 1 is the equipment screen. The amount is 1 because the blaster was scripted without an
    // amount.
    ExpectMove(move, kRobot, 1, 8, kBlaster, 1);
    // Until the server answers the cargo slot shows nothing.
    EXPECT_EQ(Shown("InvCargo", 0), 0u);
    EXPECT_EQ(Shown("InvInst", 8), 0u);

    // Move sends the server's replacement and settles, but the slot may fill only some frames
    // later, hence FramesUntil.
    Move(kBlaster, kRobot, 1, 8);
    ASSERT_TRUE(FramesUntil([&] { return Shown("InvInst", 8) == kBlaster; }));
    EXPECT_EQ(Shown("InvCargo", 0), 0u);

    // Closing the equipment closes the cargo it opened.
    ASSERT_TRUE(dialogs().CloseDialog("InvInst"));
    // The cargo is checked only after a frame, so its closing is not expected inside CloseDialog
    // itself.
    Frame();
    EXPECT_FALSE(dialogs().IsOpen("InvCargo"));
}

TEST_F(InventoryScreens, ADropOnACargoStackNamesItsSlotOnlyWhenTheStacksMerge)
{
    ScriptPlayer();
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 0));
    ScriptItem(kMoreOre, kOrePrototype, In(kRobot, 0, 1), 3);
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 2));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));

    Drag(SlotOf("InvCargo", 0), SlotOf("InvCargo", 1));
    ReplaceItemRequest move;
    ASSERT_TRUE(server.WaitForRequest(move));
    // Both ores share a prototype, so the stacks merge and the request names the target cargo slot
    // 1.
    ExpectMove(move, kRobot, 0, 1, kOre, 1);

    // The server refused it (114, code 0): the screens show the state again.
    MoveResult(0);
    // The next drag needs the ore back in slot 0, so this is an assertion.
    ASSERT_EQ(Shown("InvCargo", 0), kOre);
    Drag(SlotOf("InvCargo", 0), SlotOf("InvCargo", 2));
    // The second argument skips the request already read, so the second replace request is the one
    // checked.
    ASSERT_TRUE(server.WaitForRequest(move, 1));
    // -1, 0 on the wire: the server picks a free position.
    ExpectMove(move, kRobot, 0, -1, kOre, 1);
}

TEST_F(InventoryScreens, RefusedDropsSendNothingAndShowTheItemBackAtOnce)
{
    ScriptPlayer();
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 1));
    ScriptItem(kBook, kBookPrototype, In(kRobot, 0, 2));
    // The rockets' id, scripted with the blaster prototype, occupies equipment slot 8 for the
    // first case.
    ScriptItem(kRockets, game::testing::kBlaster, In(kRobot, 1, 8));
    // Kind 2, slot 20 shows in the equipment screen's slot 20; the last case treats it as fixed
    // equipment that cannot go to the cargo.
    ScriptItem(kArmour, kArmourPrototype, In(kRobot, 2, 20));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));
    EXPECT_EQ(Shown("InvInst", 8), kRockets);
    EXPECT_EQ(Shown("InvInst", 20), kArmour);
    // Held in a unique_ptr so that it can be reset midway, clearing the flag again before the
    // final drop.
    auto bound = std::make_unique<BoundPrototype>(kBookPrototype);

    struct Case {
        const char* what;
        std::string fromDialog;
        size_t from;
        std::string toDialog;
        size_t to;
        uint32_t item;
    };
    const std::vector<Case> cases = {
        {"an occupied equipment slot", "InvCargo", 0, "InvInst", 8, kBlaster},
        {"an equipment slot of another type", "InvCargo", 1, "InvInst", 9, kOre},
        {"the own slot", "InvCargo", 0, "InvCargo", 0, kBlaster},
        {"fixed equipment dragged to the cargo", "InvInst", 20, "InvCargo", 5, kArmour},
    };
    // Taken before any case, so ExpectNoItemRequests can prove that none of the four drags nor the
    // bound drop sent anything.
    const size_t replaces = Count(kMsgReplaceItem);
    const size_t drops = Count(kMsgDropItem);
    for (const Case& c : cases) {
        Drag(SlotOf(c.fromDialog, c.from), SlotOf(c.toDialog, c.to));
        // The item is back at once, with no server answer and no frame in between.
        EXPECT_EQ(Shown(c.fromDialog, c.from), c.item) << c.what;
        // No slot stays marked or disabled after the drag.
        for (const char* dialog : {"InvCargo", "InvInst"}) {
            // After each case, every slot of both screens must be enabled again.
            for (DialogItem* slot : Slots(dialog))
                EXPECT_TRUE(slot->IsEnabled()) << c.what;
        }
    }
    // A bound item does not go to the ground.
    DragToPoint(SlotOf("InvCargo", 2), 200.0f, 300.0f);
    EXPECT_EQ(Shown("InvCargo", 2), kBook);
    ExpectNoItemRequests(replaces, drops);
    // With the flag cleared, the very same drag to the same point sends a drop of the single book.
    bound.reset();

    // The same item dropped on the world goes to the ground.
    DragToPoint(SlotOf("InvCargo", 2), 200.0f, 300.0f);
    DropItemRequest drop;
    ASSERT_TRUE(server.WaitForRequest(drop));
    EXPECT_EQ(drop.itemId, kBook);
    EXPECT_EQ(drop.amount, 1u);
}

// The ore items get ids 100 to 121 in slots 0 to 21. The second page starts with item 120, so one
// page holds 20 slots.
TEST_F(InventoryScreens, TheCargoStepsBackWhenItShrinksUnderItsLastPage)
{
    ScriptPlayer();
    for (uint32_t i = 0; i < 22; ++i)
        ScriptItem(100 + i, kOrePrototype, In(kRobot, 0, static_cast<int32_t>(i)));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    DialogItem* next = ItemOf("InvCargo", {"MainPanel", "Next"});
    ASSERT_TRUE(next->IsVisible());
    Click(next);
    // Item 120 is the 21st, the first on page 2 of 2.
    EXPECT_EQ(Shown("InvCargo", 0), 120u);
    EXPECT_EQ(ItemOf("InvCargo", {"MainPanel", "Pages"})->AsText()->GetSourceText(), "2/2");

    // Deleting 120 and 121 leaves 20 items, a single page, so the cargo must step back to page 1
    // with item 100 first.
    Delete(120);
    Delete(121);
    ASSERT_TRUE(FramesUntil([&] { return Shown("InvCargo", 0) == 100u; }));
    EXPECT_EQ(ItemOf("InvCargo", {"MainPanel", "Pages"})->AsText()->GetSourceText(), "1/1");
}

TEST_F(InventoryScreens, OutAllDropsEverythingAfterTheConfirmationButNothingInsideALocation)
{
    // A town location at the robot's cell, which the robot enters later in the test.
    Script(game::testing::Created(kTownId, game::testing::kTown, [](netkit::BitStream& out) {
        game::testing::WriteLocationState(out, "Town", At(kRobotCellX, kRobotCellY));
    }));
    ScriptPlayer();
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 0), 4);
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 3));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    DialogItem* outAll = ItemOf("InvCargo", {"MainPanel", "OutAll"});
    DialogItem* confirm = ItemOf("InvCargo", {"MainPanel", "ConfirmOutAll"});
    // The confirmation stays hidden until OutAll is clicked.
    ASSERT_FALSE(confirm->IsVisible());

    Click(outAll);
    ASSERT_TRUE(confirm->IsVisible());
    Click(confirm->FindChild("Ok"));
    EXPECT_FALSE(confirm->IsVisible());
    DropItemRequest drop;
    // One drop per cargo item in slot order, each for its whole stack: the ore's 4, then the
    // blaster's 1.
    ASSERT_TRUE(server.WaitForRequest(drop, 0));
    EXPECT_EQ(drop.itemId, kOre);
    EXPECT_EQ(drop.amount, 4u);
    ASSERT_TRUE(server.WaitForRequest(drop, 1));
    EXPECT_EQ(drop.itemId, kBlaster);
    EXPECT_EQ(drop.amount, 1u);

    // Inside the town the button does nothing.
    Move(kRobot, kTownId, 0, -1);
    // Kind 0 and slot -1 with the town as holder put the robot inside it, as IsContained confirms.
    ASSERT_TRUE(Find(kRobot)->IsContained());
    // The move may leave the cargo closed, so it is reopened only when needed.
    if (!dialogs().IsOpen("InvCargo")) {
        ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    }
    // Looked up again because the cargo may have been reopened.
    confirm = ItemOf("InvCargo", {"MainPanel", "ConfirmOutAll"});
    Click(ItemOf("InvCargo", {"MainPanel", "OutAll"}));
    EXPECT_FALSE(confirm->IsVisible());
    // The drop count stays at the two sent before the robot entered the town.
    ExpectNoItemRequests(Count(kMsgReplaceItem), 2);
}

TEST_F(InventoryScreens, AnOpenedContainerShowsBesideTheCargoAndGivesUpItsItems)
{
    ScriptPlayer();
    // A box of the sample set's that can be opened: the gate prototype.
    Script(game::testing::Created(kBox, game::testing::kGate, [](netkit::BitStream& out) {
        game::testing::WriteActiveState(out, "Box", At(kRobotCellX, kRobotCellY));
    }));
    ScriptItem(kMoreOre, kOrePrototype, In(kRobot, 0, 4), 2);
    ScriptItem(kOre, kOrePrototype, In(kBox, 0, 0), 3);
    ScriptItem(kBlaster, game::testing::kBlaster, In(kBox, 0, 2));
    ASSERT_TRUE(EnterGame());

    // The use of the box asks to open it; the server's 109 opens it.
    DialogItem* view = dialogs().FindItem(Root("Game")->id + 1);
    ASSERT_NE(view, nullptr);
    view->Call(kEventScreenQuery, 19, reinterpret_cast<intptr_t>(Find(kBox)));
    AttachContainerRequest attach;
    ASSERT_TRUE(server.WaitForRequest(attach));
    EXPECT_EQ(attach.containerId, kBox);
    ContainerAttachedMessage attached;
    attached.entityId = kBox;
    Send(attached);
    // The container opens only on the server's answer, and it brings the cargo with it.
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("InvContainer"); }));
    EXPECT_TRUE(dialogs().IsOpen("InvCargo"));
    EXPECT_EQ(Shown("InvContainer", 0), kOre);
    EXPECT_EQ(Shown("InvContainer", 2), kBlaster);
    EXPECT_EQ(ItemOf("InvContainer", {"MainPanel", "Weight"})->AsText()->GetSourceText(), "27");

    Click(ItemOf("InvContainer", {"MainPanel", "PickAll"}));
    ReplaceItemRequest move;
    // PickAll sends one move per container item, in slot order.
    ASSERT_TRUE(server.WaitForRequest(move, 0));
    // The ore joins the robot's ore stack at its position.
    ExpectMove(move, kRobot, 0, 4, kOre, 3);
    ASSERT_TRUE(server.WaitForRequest(move, 1));
    // No robot stack matches the blaster, so the server is left to pick its position.
    ExpectMove(move, kRobot, 0, -1, kBlaster, 1);
    ASSERT_TRUE(Fence());
    // Exactly two: the empty container slots send nothing.
    EXPECT_EQ(Count(kMsgReplaceItem), 2u);

    // Escape closes it: the detachment is asked for, and the cargo it
    // opened closes with it.
    Key(6);
    DetachContainerRequest detach;
    ASSERT_TRUE(server.WaitForRequest(detach));
    EXPECT_EQ(detach.containerId, kBox);
    // Both screens close on the key itself, before the server's detachment message.
    EXPECT_FALSE(dialogs().IsOpen("InvContainer"));
    EXPECT_FALSE(dialogs().IsOpen("InvCargo"));
    ContainerDetachedMessage detached;
    detached.entityId = kBox;
    Send(detached);
    ASSERT_TRUE(Settle());

    // Opened again, the server's 110 closes it.
    view->Call(kEventScreenQuery, 19, reinterpret_cast<intptr_t>(Find(kBox)));
    ASSERT_TRUE(server.WaitForRequest(attach, 1));
    Send(attached);
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("InvContainer"); }));
    Send(detached);
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("InvContainer"); }));
    // A close caused by the server sends no detach request of its own: the count stays at the one
    // from Escape.
    EXPECT_EQ(server.MessagesWithId(kMsgDetachContainer).size(), 1u);
}

TEST_F(InventoryScreens, BrokenOrUnknownMovesChangeNothingShown)
{
    ScriptPlayer();
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    ScriptItem(kOre, kOrePrototype, In(kRobot, 1, 8));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));

    EntityReplacedMessage moved;
    moved.entityId = kBlaster;
    moved.place.container = kRobot;
    moved.place.kind = 1;
    moved.place.slot = 9;
    netkit::BitStream whole;
    moved.Write(whole);
    const std::vector<uint8_t> bytes(whole.GetData(), whole.GetData() + whole.GetNumberOfBytesUsed());
    // Every proper prefix of the message, from 1 byte to one short of the whole, goes out as its
    // own packet.
    for (size_t length = 1; length < bytes.size(); ++length)
        SendBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    // A whole message naming an unknown item (999) and then one naming an unknown holder (998).
    for (const auto& [item, holder] : {std::pair<uint32_t, uint32_t>{999, kRobot}, {kBlaster, 998}}) {
        EntityReplacedMessage unknown = moved;
        unknown.entityId = item;
        unknown.place.container = holder;
        Send(unknown);
    }
    ASSERT_TRUE(Settle());
    // Two more frames, so that a late effect of any of those messages would show.
    Frames(2);
    EXPECT_EQ(Shown("InvCargo", 0), kBlaster);
    EXPECT_EQ(Shown("InvInst", 8), kOre);
    EXPECT_EQ(Shown("InvInst", 9), 0u);

    // Still usable: the whole message moves it.
    Send(moved);
    ASSERT_TRUE(FramesUntil([&] { return Shown("InvInst", 9) == kBlaster; }));
}

TEST_F(InventoryScreens, WhatTheServerDeletesMidDragOrUnderTheScreensSendsNothing)
{
    ScriptPlayer();
    ScriptItem(kBlaster, game::testing::kBlaster, In(kRobot, 0, 0));
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 1));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));
    const size_t replaces = Count(kMsgReplaceItem);
    const size_t drops = Count(kMsgDropItem);

    // The dragged item goes while it is carried.
    PointAt(SlotOf("InvCargo", 0));
    // The button stays down while the dragged item is deleted, so the release drops a vanished
    // item.
    Press(true);
    Delete(kBlaster);
    PointAt(SlotOf("InvInst", 8));
    Press(false);
    PointAt(SlotOf("InvCargo", 1));
    Press(true);
    Delete(kOre);
    // The second item is released over the world instead, which otherwise would send a drop.
    PointAt(200.0f, 300.0f);
    Press(false);
    ExpectNoItemRequests(replaces, drops);
    EXPECT_EQ(Shown("InvCargo", 0), 0u);
    EXPECT_EQ(Shown("InvCargo", 1), 0u);
    // No item keeps the pointer captured once the release is done.
    EXPECT_EQ(dialogs().capturedId, 0);

    // The robot goes with both inventories open.
    Delete(kRobot);
    Frames(2);
    ExpectNoItemRequests(replaces, drops);
    for (const char* dialog : {"InvCargo", "InvInst"}) {
        // The screens may have closed with the robot; only those still open are checked.
        if (!dialogs().IsOpen(dialog))
            continue;
        for (size_t i = 0; i < Slots(dialog).size(); ++i)
            EXPECT_EQ(Shown(dialog, i), 0u) << dialog << " " << i;
        DialogItem* first = SlotOf(dialog, 0);
        // Dragging between two empty slots must send nothing.
        Drag(first, SlotOf(dialog, 1));
    }
    dialogs().CloseDialog("InvInst");
    dialogs().CloseDialog("InvCargo");
    Frame();
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    // Paging the reopened cargo with no robot sends nothing either.
    Click(ItemOf("InvCargo", {"MainPanel", "Next"}));
    ExpectNoItemRequests(replaces, drops);
}

TEST_F(InventoryScreens, TheRightButtonUsesAKitEveryHalfSecondWhileHeldAndOtherUsablesOnce)
{
    // The ore as a kit (kind 11, used again while held), the book as a
    // usable (kind 16, used once).
    UsedAsKind kit(kOrePrototype, 11);
    UsedAsKind usable(kBookPrototype, 16);
    ScriptPlayer();
    ScriptItem(kOre, kOrePrototype, In(kRobot, 0, 0), 5);
    ScriptItem(kBook, kBookPrototype, In(kRobot, 0, 1));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvCargo"));
    const auto uses = [&] { return Count(kMsgUseItem); };

    // The kit: once at the press, then every 500 ms of game time while the
    // button stays down: 1,200 ms held is two more (past 500 and 1,000 ms).
    PointAt(SlotOf("InvCargo", 0));
    Press(true, kRightButton);
    UseItemRequest use;
    ASSERT_TRUE(server.WaitForRequest(use));
    EXPECT_EQ(use.itemId, kOre);
    const int32_t pressed = client().gameClock;
    // Uses come at the press and past 500 and 1,000 ms, three in all by 1,200 ms.
    ASSERT_TRUE(FramesUntil([&] { return client().gameClock - pressed >= 1200; }));
    ASSERT_TRUE(Fence());
    EXPECT_EQ(uses(), 3u);
    // Index 2 is the third use, the last repeat.
    ASSERT_TRUE(server.WaitForRequest(use, 2));
    EXPECT_EQ(use.itemId, kOre);
    // Released: no more.
    Press(false, kRightButton);
    Frames(30);
    ASSERT_TRUE(Fence());
    EXPECT_EQ(uses(), 3u);

    // The usable: once, however long the button is held.
    PointAt(SlotOf("InvCargo", 1));
    Press(true, kRightButton);
    Frames(30);
    Press(false, kRightButton);
    ASSERT_TRUE(Fence());
    // The book adds exactly one use, the fourth, despite the 30 frames held.
    EXPECT_EQ(uses(), 4u);
    ASSERT_TRUE(server.WaitForRequest(use, 3));
    EXPECT_EQ(use.itemId, kBook);
    // Neither moved: the right button drags nothing.
    EXPECT_EQ(Count(kMsgReplaceItem), 0u);
    EXPECT_EQ(Shown("InvCargo", 0), kOre);
}
