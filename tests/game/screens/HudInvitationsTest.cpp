/*
 * Drives the HUD's invitation handling. ShowInviteQuery and ClearInviteQuery fill a query text per
 * tab and flash its buttons, while accept and refuse clicks send chat requests captured by
 * SentRequests. Side panels (query, clan, party, trade) swap through the commands animation, whose
 * "End" frame takes the current panel out and whose "Begin" frame brings the pending one in. Trade
 * invitations expire against the server period only while the query panel is in view. Each test
 * starts with the Game dialog opened.
 */
#include "game/screens/GameScreen.h"
#include "game/screens/HudInvitations.h"

#include "game/model/GameSettings.h"

#include "tests/game/screens/HudFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The open panel with its commands panel out of view.
class HudInvitationsTest : public hud_testing::HudTest {
protected:
    // Opens in the constructor so every test starts with the panel up; a failure is reported
    // without stopping construction.
    HudInvitationsTest() { EXPECT_TRUE(Open()); }

    DlgWrk::MenuDataGameMain::Items& Items() { return hud().items; }

    // A click on the button as its hook sees it.
    static void Click(DialogItem* item)
    {
        ASSERT_NE(item, nullptr);
        item->AsButton()->Click(false);
    }

    static bool Flashing(DialogItem* item) { return item->AsButton()->IsFlashing(); }
    static bool Shown(DialogItem* item) { return (item->flags & DialogItem::kFlagHidden) == 0; }

    // Indexed by tab, which need not match the invitation kind: kind 3 shows on tab 2.
    std::string QueryText(int tab) { return Items().queryTexts[tab]->AsText()->GetShownText(); }

    std::string CommandsFrame()
    {
        // An empty name stands for no current frame.
        const DialogAnimationFrame* frame = hud().data.commands.GetCurrentFrame();
        return frame ? frame->name : std::string();
    }

    // Ticks until the commands panel has stopped moving.
    void Settle()
    {
        for (int i = 0; i < 200 && hud().data.commands.IsPlaying(); ++i)
            Tick();
        EXPECT_FALSE(hud().data.commands.IsPlaying());
    }

    std::string SentText(const game::testing::SentRequests& sent)
    {
        std::string all;
        for (const auto& message : sent.messages)
            all.append(message.begin(), message.end());
        return all;
    }
};

TEST_F(HudInvitationsTest, AnInvitationFlashesItsButtonsOrSelectsItsTabInView)
{
    EXPECT_EQ(QueryText(0), "no party");
    // A party invitation flashes the open button and tab 0 but leaves the query panel hidden.
    ShowInviteQuery(0, "Ann");
    EXPECT_TRUE(Flashing(Items().queryOpen));
    EXPECT_TRUE(Flashing(Items().tabs[0]));
    EXPECT_EQ(QueryText(0), "Ann invites you");
    EXPECT_FALSE(Shown(Items().queryPanel));

    // The query panel comes in with the latest invitation's tab.
    Click(Items().queryOpen);
    EXPECT_EQ(hud().currentPanel, Items().queryPanel);
    EXPECT_TRUE(Shown(Items().queryPanel));
    EXPECT_EQ(CommandsFrame(), "Begin");
    EXPECT_EQ(hud().queryTab, 0);
    EXPECT_TRUE(Shown(Items().confirmPanels[0]));
    EXPECT_FALSE(Shown(Items().confirmPanels[1]));

    // In view, a trade offer selects the trade tab at once.
    Items().queryOpen->AsButton()->StopFlash();
    ShowInviteQuery(1, "Bob");
    EXPECT_EQ(hud().queryTab, 1);
    EXPECT_TRUE(Shown(Items().confirmPanels[1]));
    EXPECT_FALSE(Shown(Items().confirmPanels[0]));
    EXPECT_FALSE(Flashing(Items().queryOpen));
    EXPECT_EQ(Items().tabs[1]->AsButton()->GetState(), DialogButton::kChecked);
}

TEST_F(HudInvitationsTest, NamesAreShownAsTheyAreAndLongTextsAreCut)
{
    // Format specifiers in the name are inserted literally.
    ShowInviteQuery(0, "%s%n");
    EXPECT_EQ(QueryText(0), "%s%n invites you");
    // A 3000-character name is cut to 2046 characters of source text.
    ShowInviteQuery(1, std::string(3000, 'x'));
    EXPECT_EQ(Items().queryTexts[1]->AsText()->GetSourceText().size(), 2046u);
}

TEST_F(HudInvitationsTest, AcceptingAClanPeaceOfferSendsItsCommand)
{
    ShowInviteQuery(3, "Ann");
    EXPECT_EQ(QueryText(2), "peace from Ann");
    Click(Items().queryOpen);
    EXPECT_EQ(hud().queryTab, 2);
    // SentRequests captures only what is sent after it is constructed.
    game::testing::SentRequests sent;
    Click(Items().accept);
    ASSERT_EQ(sent.messages.size(), 1u);
    EXPECT_EQ(sent.messages[0][0], kMsgChatRequest);
    EXPECT_NE(SentText(sent).find("/ccrc"), std::string::npos);
    EXPECT_EQ(QueryText(2), "no clan");
    EXPECT_EQ(hud().clanAcceptCommand, "");
    EXPECT_FALSE(Flashing(Items().tabs[2]));
    EXPECT_EQ(Items().tabs[2]->AsButton()->GetState(), DialogButton::kChecked);
    // Nothing is pending any more.
    Click(Items().accept);
    EXPECT_EQ(sent.messages.size(), 1u);
}

TEST_F(HudInvitationsTest, AnswersNeedAnInvitationOfTheSelectedTab)
{
    // No tab chosen yet.
    ShowInviteQuery(0, "Ann");
    game::testing::SentRequests sent;
    Click(Items().accept);
    EXPECT_TRUE(sent.messages.empty());
    // The trade tab with only a party invitation.
    Click(Items().queryOpen);
    // Tab 1 has no pending trade, so accept sends nothing and the party text stays.
    Click(Items().tabs[1]);
    EXPECT_EQ(hud().queryTab, 1);
    Click(Items().accept);
    EXPECT_TRUE(sent.messages.empty());
    EXPECT_EQ(QueryText(0), "Ann invites you");
    // Refusing the party one on its tab.
    Click(Items().tabs[0]);
    Click(Items().refuse);
    ASSERT_EQ(sent.messages.size(), 1u);
    EXPECT_NE(SentText(sent).find("/r"), std::string::npos);
    EXPECT_EQ(QueryText(0), "no party");
}

TEST_F(HudInvitationsTest, APanelLeavesBeforeTheNextComesIn)
{
    Click(Items().clanOpen);
    EXPECT_EQ(hud().currentPanel, Items().clanPanel);
    EXPECT_EQ(CommandsFrame(), "Begin");
    Settle();

    // While the clan panel is showing, the trade button first plays "End" and records trade as
    // pending; the button states switch at once.
    Click(Items().tradeOpen);
    EXPECT_EQ(CommandsFrame(), "End");
    EXPECT_EQ(hud().pendingPanel, Items().tradePanel);
    EXPECT_EQ(Items().tradeOpen->AsButton()->GetState(), DialogButton::kChecked);
    EXPECT_NE(Items().clanOpen->AsButton()->GetState(), DialogButton::kChecked);
    // The clan panel has left; the trade panel comes in.
    for (int i = 0; i < 200 && hud().currentPanel != Items().tradePanel; ++i)
        Tick();
    EXPECT_EQ(hud().currentPanel, Items().tradePanel);
    EXPECT_EQ(CommandsFrame(), "Begin");
    EXPECT_FALSE(Shown(Items().clanPanel));
    EXPECT_TRUE(Shown(Items().tradePanel));
    Settle();

    // Pressed again: it leaves and nothing follows.
    Click(Items().tradeOpen);
    EXPECT_EQ(CommandsFrame(), "End");
    EXPECT_EQ(hud().pendingPanel, nullptr);
    Settle();
    EXPECT_EQ(hud().currentPanel, nullptr);
    for (DialogItem* panel : {Items().queryPanel, Items().clanPanel, Items().partyPanel, Items().tradePanel})
        EXPECT_FALSE(Shown(panel)) << panel->name;
}

TEST_F(HudInvitationsTest, ATradeInvitationExpiresOnlyWhileTheQueryPanelIsInView)
{
    // At 40 ms per tick, 30000 ms gives 750 ticks.
    manager.GetGameSettings().serverPeriod1 = MsToTicks(30000);
    ASSERT_EQ(manager.GetGameSettings().serverPeriod1, 750u);
    for (int i = 0; i < 10; ++i)
        manager.Tick();
    ShowInviteQuery(1, "Bob");
    // 800 ticks exceed the period, yet the offer survives because the query panel is out of view.
    for (int i = 0; i < 800; ++i)
        manager.Tick();
    // Out of view nothing expires.
    Tick();
    EXPECT_EQ(QueryText(1), "Bob offers a trade");

    // Once the panel is in view, the time already elapsed counts and the offer is gone.
    Click(Items().queryOpen);
    Settle();
    EXPECT_EQ(QueryText(1), "no trade");

    // In view: kept at 750 ticks, gone on the first tick past them.
    ShowInviteQuery(1, "Bob");
    for (int i = 0; i < 750; ++i)
        manager.Tick();
    Tick();
    EXPECT_EQ(QueryText(1), "Bob offers a trade");
    manager.Tick();
    Tick();
    EXPECT_EQ(QueryText(1), "no trade");

    // The server's notice clears it too.
    ShowInviteQuery(0, "Ann");
    ClearInviteQuery(0);
    EXPECT_EQ(QueryText(0), "no party");
}

} // namespace
