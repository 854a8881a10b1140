// A trade in game: the server's trade containers shown, goods dragged in,
// the deal's commands, the money and robot offers, and the trade's end (the
// typed money offers are in TradeScreenGLTest.cpp).

#include "tests/game/screens/TradeScreenFixture.h"

using namespace trade_testing;

namespace {

TEST_F(TradeScreen, TheServersTradeOpensWithBothSidesAndTheCommandsFollowTheContract)
{
    ScriptTrade();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));
    Attach(kOwnBox, kPartnerBox, 3);

    ASSERT_TRUE(dialogs().IsOpen("Trade"));
    EXPECT_FALSE(dialogs().IsOpen("InvInst"));
    EXPECT_TRUE(dialogs().IsOpen("InvCargo"));
    const TradeState* state = GetOpenTradeState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->tradeKind, 3);
    EXPECT_EQ(state->firstContainer, Find(kOwnBox)->GetHandle());
    EXPECT_EQ(state->secondContainer, Find(kPartnerBox)->GetHandle());
    EXPECT_EQ(Text("Trade", 13), "Scout");
    EXPECT_EQ(Text("Trade", 12), "Bob");
    EXPECT_FALSE(TradeItem(22)->IsEnabled());
    EXPECT_FALSE(TradeItem(24)->IsEnabled());
    EXPECT_FALSE(ItemOf("Trade", {"SelectRobot"})->IsVisible());
    EXPECT_FALSE(ItemOf("Trade", {"ToolTipsRobot"})->IsVisible());
    // The contracts are not goods; the partner's blaster is.
    EXPECT_EQ(ShownIn(101), kPartnerGoods);
    EXPECT_EQ(ShownIn(301), 0u);
    for (const int32_t local : {21, 22})
        EXPECT_EQ(Picture(local), 84) << local;
    for (const int32_t local : {23, 24})
        EXPECT_EQ(Picture(local), 95) << local;
    for (const int32_t local : {14, 15, 27, 28})
        EXPECT_EQ(Text("Trade", local), "0") << local;

    // The partner's goods stay where they are.
    const size_t replaces = Count(kMsgReplaceItem);
    Drag(TradeItem(101), TradeItem(302));
    EXPECT_EQ(ShownIn(101), kPartnerGoods);
    EXPECT_EQ(ShownIn(302), 0u);
    EXPECT_FALSE(TradeItem(1)->IsVisible());
    ExpectNoItemRequests(replaces, Count(kMsgDropItem));

    // A drop on an own slot moves the cargo's blaster into the own container.
    DialogItem* target = TradeItem(301);
    const int32_t targetIndex = static_cast<const SlotItemData*>(target->userPointer)->slotIndex;
    Drag(SlotOf("InvCargo", 0), target);
    ReplaceItemRequest move;
    ASSERT_TRUE(server.WaitForRequest(move));
    ExpectMove(move, kOwnBox, 0, targetIndex, kCargoBlaster, 1);
    Move(kCargoBlaster, kOwnBox, 0, targetIndex);
    EXPECT_TRUE(FramesUntil([&] { return ShownIn(301) == kCargoBlaster; }));

    // Block, then unblock once the server says the contract is blocked.
    const size_t lines = Count(kMsgChatRequest);
    Click(TradeItem(23));
    ExpectTradeCommand(ChatLine(lines), "/tb");
    Change(kOwnContract, kChangeDurability, kBlocked);
    EXPECT_EQ(Picture(23), 98);
    EXPECT_EQ(Picture(21), 84);
    Click(TradeItem(23));
    ExpectTradeCommand(ChatLine(lines + 1), "/tub");
    Click(TradeItem(21));
    ExpectTradeCommand(ChatLine(lines + 2), "/tok");
    Change(kOwnContract, kChangeDurability, kBlocked | kConfirmed);
    EXPECT_EQ(Picture(21), 85);
    Change(kPartnerContract, kChangeDurability, kConfirmed);
    EXPECT_EQ(Picture(22), 85);
    EXPECT_EQ(Picture(24), 95);

    // Escape cancels the trade; the server's 128 closes it and the cargo it
    // opened.
    dialogs().SetFocus(Root("Trade")->id);
    Key(static_cast<int32_t>(KeyCode::KEY_ESCAPE));
    ExpectTradeCommand(ChatLine(lines + 3), "/te");
    Detach();
    EXPECT_FALSE(dialogs().IsOpen("Trade"));
    EXPECT_FALSE(dialogs().IsOpen("InvCargo"));
    EXPECT_EQ(GetOpenTradeState(), nullptr);
    EXPECT_FALSE(CloseTradeScreen(dialogs()));
}

TEST_F(TradeScreen, MoneyIsSummedPerSideInSixtyFourBitsAndEachUnitValueIsObservedOnce)
{
    ScriptTrade();
    ASSERT_TRUE(EnterGame());
    Attach(kOwnBox, kPartnerBox);
    ASSERT_TRUE(dialogs().IsOpen("Trade"));
    const TradeState* state = GetOpenTradeState();
    ASSERT_NE(state, nullptr);

    ServerSends(ItemCreated(kFirstBag, kCoinBag, In(kOwnBox), 2));
    EXPECT_EQ(Text("Trade", 15), "20000");
    ASSERT_NE(state->ownMoney[1].get(), nullptr);
    EXPECT_EQ(state->ownMoney[1]->GetSubject(), Find(kFirstBag));
    // A second bag gets no observer of its own; the sum counts both.
    ServerSends(ItemCreated(kSecondBag, kCoinBag, In(kOwnBox), 3));
    EXPECT_EQ(Text("Trade", 15), "50000");
    EXPECT_EQ(state->ownMoney[1]->GetSubject(), Find(kFirstBag));
    EXPECT_EQ(state->partnerMoney[1].get(), nullptr);
    // The observed bag's amount shows at once.
    Change(kFirstBag, kChangeStack, 4);
    EXPECT_EQ(Text("Trade", 15), "70000");

    // 3,000 pieces of a million pass 32 bits.
    ServerSends(ItemCreated(kGoldBars, kGoldBar, In(kPartnerBox), 3000));
    EXPECT_EQ(Text("Trade", 14), "3000000000");
    ASSERT_NE(state->partnerMoney[2].get(), nullptr);
    ServerSends(ItemCreated(kRegls, kRegl, In(kOwnBox), 7));
    EXPECT_EQ(Text("Trade", 28), "7");
    EXPECT_EQ(Text("Trade", 27), "0");
    EXPECT_EQ(Text("Trade", 15), "70000");

    // The observed bag leaves: its observer goes, the other bag still counts.
    Delete(kFirstBag);
    EXPECT_EQ(state->ownMoney[1].get(), nullptr);
    EXPECT_EQ(Text("Trade", 15), "30000");

    Detach();
    EXPECT_EQ(GetOpenTradeState(), nullptr);
}

TEST_F(TradeScreen, TheRobotChoiceOffersAStoredRobotAndHidesAgain)
{
    ScriptTrade();
    ASSERT_TRUE(EnterGame());
    Attach(kOwnBox, kPartnerBox);
    DialogItem* choice = ItemOf("Trade", {"SelectRobot"});
    ASSERT_NE(choice, nullptr);

    Click(TradeItem(25));
    ASSERT_TRUE(choice->IsVisible());
    Click(TradeItem(25));
    EXPECT_FALSE(choice->IsVisible());

    Click(TradeItem(25));
    std::vector<DialogItem*> robots;
    dialogs().GetChildren(choice->id, robots);
    ASSERT_GE(robots.size(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(robots[0]->userPointer), Find(kSpareRobot)->GetHandle());
    EXPECT_EQ(robots[1]->userPointer, nullptr);
    Click(robots[0]);
    EXPECT_FALSE(choice->IsVisible());
    OfferRobotTradeRequest offer;
    ASSERT_TRUE(server.WaitForRequest(offer));
    EXPECT_EQ(offer.robotId, kSpareRobot);

    // An empty place withdraws the offer.
    Click(TradeItem(25));
    Click(robots[1]);
    ASSERT_TRUE(server.WaitForRequest(offer, 1));
    EXPECT_EQ(offer.robotId, 0u);
}

TEST_F(TradeScreen, ATradeNamingUnknownOrUnsuitableContainersOpensNothing)
{
    ScriptTrade();
    ASSERT_TRUE(EnterGame());
    struct Case {
        const char* what;
        uint32_t own;
        uint32_t partner;
    };
    const Case cases[] = {
        {"an unknown container", kOwnBox, 4242},
        {"a robot", kPartnerRobot, kPartnerBox},
        {"an item", kOwnBox, kPartnerContract},
        {"nothing at all", 0, 0},
    };
    for (const Case& c : cases) {
        Attach(c.own, c.partner);
        EXPECT_FALSE(dialogs().IsOpen("Trade")) << c.what;
        EXPECT_EQ(GetOpenTradeState(), nullptr) << c.what;
    }
    // A 128 without a trade changes nothing.
    Detach();
    EXPECT_FALSE(dialogs().IsOpen("Trade"));

    // A second trade replaces the first; its state goes with it.
    Attach(kOwnBox, kPartnerBox, 1);
    Attach(kPartnerBox, kOwnBox, 2);
    ASSERT_NE(GetOpenTradeState(), nullptr);
    EXPECT_EQ(GetOpenTradeState()->tradeKind, 2);
    EXPECT_EQ(Text("Trade", 13), "Bob");
    Detach();
    EXPECT_EQ(GetOpenTradeState(), nullptr);
}

} // namespace
