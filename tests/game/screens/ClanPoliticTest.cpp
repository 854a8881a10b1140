/*
 * Tests the clan politics screen, which sorts the clans the server lists into three tabs: other
 * clans, clans at war and allies. The fixture scripts the player's clan with one war (Crows) and
 * one union (Owls), and installs a server handler that answers each relation-list request with
 * whatever List last stored. Tests open the screen, wait for that answer, switch tabs, choose rows
 * and click the action buttons. They then check the rows shown, the ClanPoliticLists the client
 * keeps, and the chat commands sent.
 */
#include "game/client/DataMessages.h"
#include "game/screens/ClanPoliticLists.h"
#include "tests/game/screens/ClanFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using game::testing::ClanInGame;

namespace {

constexpr int32_t kCrows = 5;
constexpr int32_t kOwls = 6;
constexpr int32_t kRooks = 7;

// The clan politics screen of the player's clan 3, at war with the Crows
// and allied with the Owls; the server answers every list request with the
// clans the test gives it.
class ClanPolitic : public ClanInGame {
protected:
    void SetUp() override
    {
        ClanInGame::SetUp();
        // Runs whenever the client asks for the relation list; it copies listed under the lock
        // because List may change it while the server answers.
        server.OnMessage(ClanRelationListRequest::kId, [this](GameTestServer& host, const GameTestServer::Message& asked) {
            ClanPoliticMessage list;
            {
                std::lock_guard<std::mutex> lock(listMutex);
                list.clans = listed;
            }
            netkit::BitStream out;
            list.Write(out);
            host.Send(out, asked.client);
        });
    }
    void List(std::vector<std::pair<std::string, int32_t>> clans)
    {
        std::lock_guard<std::mutex> lock(listMutex);
        listed = std::move(clans);
    }
    bool EnterAs(bool leader)
    {
        Script(Outer(kCrows, "Crows"));
        Script(Outer(kOwls, "Owls"));
        Script(Outer(kRooks, "Rooks"));
        // Scout and Ann always hold opposite leader flags, so the clan has exactly one leader
        // either way; Crows go in as the war, Owls as the union.
        return EnterInClan({{"Scout", 1, true, leader}, {"Ann", 2, true, !leader}}, {kCrows}, {kOwls});
    }
    // Opened, with the server's first answer shown.
    bool OpenAndSettle()
    {
        // Counts the requests so far and waits for one more, so the list checked later is the
        // answer to this opening and not to an earlier one.
        const size_t asked = server.MessagesWithId(ClanRelationListRequest::kId).size();
        return Open("ClanPolitic") && server.WaitForCount(ClanRelationListRequest::kId, asked + 1) && Settle();
    }

    DialogItem* Item(const char* name) { return ItemOf("ClanPolitic", {name}); }
    std::vector<std::string> Listed() { return Rows(Item("ClanList")); }
    void Tab(const char* name) { Click(Item(name)); }
    // Only usable buttons count; hidden or disabled ones leave no name.
    std::string Actions()
    {
        std::string shown;
        for (const char* name : {"DeclareWar", "MakePiece", "MakeUnion"}) {
            if (Usable(Item(name)))
                shown += std::string(shown.empty() ? "" : " ") + name;
        }
        return shown;
    }
    // The row of the name chosen, then the button clicked.
    void Act(const std::string& clan, const char* button)
    {
        // Chooses the last row matching the name, if any; the button is clicked even when none
        // matched.
        const std::vector<std::string> rows = Listed();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == clan)
                ChooseRow(Item("ClanList"), static_cast<int32_t>(i));
        }
        Click(Item(button));
    }

    std::mutex listMutex;
    std::vector<std::pair<std::string, int32_t>> listed;
};

TEST_F(ClanPolitic, TheServersListFillsTheThreeTabsByTheClansRelations)
{
    // Rooks is listed twice, with ids 99 and kRooks; the others map keeps it once, under kRooks.
    List({{"Rooks", 99}, {"Crows", kCrows}, {"Owls", kOwls}, {"Rooks", kRooks}, {"Jays", 8}, {"%s%n", 9}});
    ASSERT_TRUE(EnterAs(true));
    ASSERT_TRUE(OpenAndSettle());
    EXPECT_EQ(Text(Item("ClanName")), "Hawks");
    EXPECT_EQ(Actions(), "DeclareWar MakePiece MakeUnion");
    // The other clans' tab is the first; a name listed twice shows once.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"%s%n", "Jays", "Rooks"}));
    const ClanPoliticLists& lists = GetClanPoliticLists();
    // Crows and Owls, known from entering the game, stay out of others and are filed by their
    // relation; '%' sorts before the letters, so "%s%n" leads the rows.
    EXPECT_EQ(lists.others, (std::map<std::string, int32_t>{{"%s%n", 9}, {"Jays", 8}, {"Rooks", kRooks}}));
    EXPECT_EQ(lists.wars, (std::map<std::string, int32_t>{{"Crows", kCrows}}));
    EXPECT_EQ(lists.unions, (std::map<std::string, int32_t>{{"Owls", kOwls}}));

    Tab("ShowWar");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Crows"}));
    // War rows are drawn with a red component of 240.
    EXPECT_FLOAT_EQ(ListOf(Item("ClanList"))->GetRowButton(0)->GetTextColor().r, 240.0f);
    EXPECT_EQ(Item("ShowWar")->AsButton()->GetState(), DialogButton::kChecked);
    EXPECT_NE(Item("ShowPiece")->AsButton()->GetState(), DialogButton::kChecked);
    Tab("ShowUnion");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Owls"}));
    // On the union tab the union button turns into the break-union button; the others tab brings
    // the make-union text back.
    EXPECT_EQ(Text(Item("MakeUnion")), dialogs().GetLocalization().Get("clan_break_union"));
    EXPECT_NE(Item("ShowWar")->AsButton()->GetState(), DialogButton::kChecked);
    Tab("ShowPiece");
    EXPECT_EQ(Text(Item("MakeUnion")), dialogs().GetLocalization().Get("clan_make_union"));
    // Back on the others tab all three rows return.
    EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(ClanPolitic, EachButtonActsOnlyOnTheRowsOfItsTabs)
{
    List({{"Crows", kCrows}, {"Owls", kOwls}, {"Rooks", kRooks}});
    ASSERT_TRUE(EnterAs(true));
    ASSERT_TRUE(OpenAndSettle());

    // On the others tab MakePiece sends nothing while war and union are sent; on the war tab only
    // MakePiece sends; on the union tab MakePiece sends nothing and MakeUnion sends union_break.
    // Rooks is still on the others tab for its third click, so sending a command does not move a
    // clan.
    Act("Rooks", "MakePiece");
    Act("Rooks", "DeclareWar");
    Act("Rooks", "MakeUnion");
    Tab("ShowWar");
    Act("Crows", "DeclareWar");
    Act("Crows", "MakeUnion");
    Act("Crows", "MakePiece");
    Tab("ShowUnion");
    Act("Owls", "MakePiece");
    Act("Owls", "MakeUnion");
    Act("Owls", "DeclareWar");
    // Without a chosen row nothing is sent.
    ListOf(Item("ClanList"))->Relayout();
    // Relayout has cleared the chosen Owls row, so this click adds no sixth request.
    Click(Item("DeclareWar"));

    ASSERT_TRUE(WaitForChat(5));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/clanchrel war Rooks", "/clanchrel union Rooks",
                                                     "/clanchrel piece Crows", "/clanchrel union_break Owls",
                                                     "/clanchrel war Owls"}));
    // The server saw exactly these five chat requests, none from the ignored clicks.
    EXPECT_EQ(server.MessagesWithId(ChatRequest::kId).size(), 5u);
}

TEST_F(ClanPolitic, TheServersRelationMessageRefreshesAndAsksAgain)
{
    List({{"Crows", kCrows}, {"Owls", kOwls}, {"Rooks", kRooks}});
    ASSERT_TRUE(EnterAs(true));
    ASSERT_TRUE(OpenAndSettle());
    const size_t asked = server.MessagesWithId(ClanRelationListRequest::kId).size();

    ClanRelationMessage war;
    // Setting the relation of Rooks to 1 makes the client ask for the whole list again;
    // FramesUntil runs frames until that request arrives.
    war.otherClanId = kRooks;
    war.relation = 1;
    Send(war);
    ASSERT_TRUE(FramesUntil(
        [&] { return server.MessagesWithId(ClanRelationListRequest::kId).size() > asked; }));
    ASSERT_TRUE(Settle());
    // The others tab is now empty, and Rooks joins Crows on the war tab, in name order.
    EXPECT_TRUE(Listed().empty());
    Tab("ShowWar");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Crows", "Rooks"}));
}

TEST_F(ClanPolitic, AMemberSeesTheTabsButNoAction)
{
    List({{"Crows", kCrows}, {"Rooks", kRooks}});
    // As a plain member the player gets no usable action button, but the tabs still sort the list.
    ASSERT_TRUE(EnterAs(false));
    ASSERT_TRUE(OpenAndSettle());
    EXPECT_EQ(Actions(), "");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Rooks"}));
    Tab("ShowWar");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Crows"}));
}

TEST_F(ClanPolitic, ListsForAClosedScreenOrBeyondTheMessageChangeNothingLasting)
{
    List({{"Crows", kCrows}, {"Rooks", kRooks}});
    ASSERT_TRUE(EnterAs(true));

    // Closed: left unread.
    ClanPoliticMessage early;
    early.clans = {{"Jays", 8}};
    // others is cleared first, so any entry found afterwards could only come from this message.
    GetClanPoliticLists().others.clear();
    Send(early);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(GetClanPoliticLists().others.empty());

    ASSERT_TRUE(OpenAndSettle());
    // 4,000,000,000 entries announced (a negative count): none.
    netkit::BitStream huge;
    // Built by hand so the count can disagree with what follows: one whole entry comes after it,
    // yet none is listed.
    huge.Write(ClanPoliticMessage::kId);
    huge.WriteCompressed(4000000000u);
    BitStreamWriteString(huge, "Jays");
    huge.WriteCompressed(8u);
    server.Send(huge, address);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Listed().empty());

    // Cut inside its second entry: the first stays.
    ClanPoliticMessage two;
    two.clans = {{"Jays", 8}, {"Kites", 10}};
    const game::testing::MessageBytes whole = game::testing::BytesOf(two);
    // Sends every proper prefix of the two-entry message, from 1 byte up to one short of whole;
    // the prefixes holding the first entry complete add Jays, and none adds Kites.
    for (size_t length = 1; length < whole.size(); ++length)
        SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Jays"}));
    EXPECT_EQ(GetClanPoliticLists().others.count("Jays"), 1u);
    EXPECT_EQ(GetClanPoliticLists().others.count("Kites"), 0u);
    // After all the broken input the leader's three buttons are still usable.
    EXPECT_EQ(Actions(), "DeclareWar MakePiece MakeUnion");
}

} // namespace
