/*
 * Drives the quest screens of a running client against a scripted server: the offer screen
 * "LocGetQuests" and the quest log "Quests". Each test scripts the player, items and quests,
 * enters the game and opens a dialog. It then feeds server messages through Send or as raw bytes
 * and reads back the list rows, the button states and the requests the server received. Settle
 * follows each message so the client has handled it before rows are compared. Rows come back
 * joined with a ';' after each row, so an empty list reads as an empty string.
 */
#include "game/base/BitStreamStrings.h"
#include "game/client/DataMessages.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/screens/ScreenLinks.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/ScreenRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

// Prototype given to item 20 in the first test. The item starts in the robot and is then moved
// into the hero, which is what makes the offer screen ask for offers again.
constexpr uint32_t kQuestScreensInGameOre = 756;
// Texts that would do harm as a format, hold control characters or would
// build a menu if they were the program's own.
const char* const kFormatTitle = "Deliver %s%n%x 100%";
// Expected back byte for byte, control characters included, as the description row once its offer
// is chosen.
const char* const kControlTitle = "Tab\tand\x01 bell\x07";
// Markup shaped like a dialog menu with a button command. The second test expects it as plain row
// text, with no "DynamicMenu" item created.
const std::string kMenuText = "<?xml version=\"1.0\"?><Menu><Button Name=\"Evil\" Command=\"quit\"/></Menu>";

// Adds name-based shortcuts to InGameTest. Items are found by dialog name and item name, lists are
// read as joined row text, and clicks go through the testing helpers' button and row presses.
class QuestScreensInGame : public InGameTest {
protected:
    DialogList* List(const char* dialog, const char* name) { return AsDialogList(ItemOf(dialog, {name})); }
    std::string Rows(const char* dialog, const char* name) { return game::testing::RowTexts(List(dialog, name)); }
    DialogButton* Button(const char* dialog, const char* name)
    {
        DialogItem* item = ItemOf(dialog, {name});
        // Null when the item is absent or is not a button, so a caller can assert on it before
        // use.
        return item ? item->AsButton() : nullptr;
    }
    void Click(const char* dialog, const char* name) { game::testing::PressButton(Button(dialog, name)); }
    void ClickRow(const char* dialog, const char* list, int32_t row)
    {
        game::testing::PressRow(List(dialog, list), row);
    }

    // Wraps the offers in one LocQuestsMessage and waits until the client has handled it. The
    // ASSERT ends only this helper, so the caller's later checks still run after a failed settle.
    void SendOffers(const std::vector<QuestOffer>& offers)
    {
        LocQuestsMessage message;
        message.offers = offers;
        Send(message);
        ASSERT_TRUE(Settle());
    }
    // Requests of the record's kind the server read so far.
    template <typename Record>
    size_t Count()
    {
        // Used after Settle to prove a click sent exactly one request. WaitForRequest alone would
        // still pass if a second one arrived.
        return server.MessagesWithId(Record::kId).size();
    }
};

} // namespace

TEST_F(QuestScreensInGame, TheOfferListAsksForTheOffersListsThemAndTakesTheChosenOne)
{
    ScriptPlayer();
    ScriptItem(20, kQuestScreensInGameOre, In(kRobot));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("InvInst"));

    // Opening the offer screen must close the inventory screen opened above and send one
    // GetQuestListRequest.
    ASSERT_TRUE(dialogs().OpenDialog("LocGetQuests"));
    EXPECT_FALSE(dialogs().IsOpen("InvInst"));
    GetQuestListRequest asked;
    EXPECT_TRUE(server.WaitForRequest(asked));

    // Offers are title, description and id. The list shows only titles, and the description stays
    // empty until a row is chosen.
    SendOffers({{"Ore run", "Bring ore", 3}, {kFormatTitle, kControlTitle, 5}});
    EXPECT_EQ(Rows("LocGetQuests", "QuestList"), std::string("Ore run;") + kFormatTitle + ";");
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), "");

    // Nothing chosen, nothing taken.
    Click("LocGetQuests", "GetQuest");
    // Row 1 is the second offer, so the control text shows as its description and the next click
    // takes id 5, not 3.
    ClickRow("LocGetQuests", "QuestList", 1);
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), std::string(kControlTitle) + ";");
    Click("LocGetQuests", "GetQuest");
    GetQuestRequest taken;
    ASSERT_TRUE(server.WaitForRequest(taken));
    EXPECT_EQ(taken.questId, 5u);
    // Settle before counting so that a second, late GetQuestRequest would be caught.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count<GetQuestRequest>(), 1u);

    // Choosing it again lets it go: no description.
    ClickRow("LocGetQuests", "QuestList", 1);
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), "");

    // The hero's contents changing asks again.
    EntityReplacedMessage moved;
    moved.entityId = 20;
    moved.place.container = kHero;
    moved.place.kind = 0;
    moved.place.slot = -1;
    Send(moved);
    ASSERT_TRUE(Settle());
    // Index 1 reads the second GetQuestListRequest, because the first one was sent when the screen
    // opened.
    EXPECT_TRUE(server.WaitForRequest(asked, 1));

    // Only the closing id: no offers.
    SendOffers({});
    // A new message replaces the offers rather than adding to them, so the two earlier offers are
    // gone.
    EXPECT_EQ(Rows("LocGetQuests", "QuestList"), "");
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), "");
}

TEST_F(QuestScreensInGame, TwoOffersOfOneIdShowTheFirstDescriptionAndServerTextsStayText)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("LocGetQuests"));
    SendOffers({{kMenuText, "first", 4}, {"second", kMenuText, 4}});
    EXPECT_EQ(Rows("LocGetQuests", "QuestList"), kMenuText + ";second;");
    // Shown as it stands: no menu was built from the title.
    EXPECT_EQ(ItemOf("LocGetQuests", {"DynamicMenu"}), nullptr);

    // Row 1 is the offer titled "second", whose own description is the menu text. Since both
    // offers share id 4, the screen shows the description of the first offer with that id.
    ClickRow("LocGetQuests", "QuestList", 1);
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), "first;");
    Click("LocGetQuests", "GetQuest");
    GetQuestRequest taken;
    ASSERT_TRUE(server.WaitForRequest(taken));
    EXPECT_EQ(taken.questId, 4u);
}

TEST_F(QuestScreensInGame, CutOffersKeepWhatWasReadAndTheListStaysUsable)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("LocGetQuests"));

    // Without the closing 0 both offers were read whole.
    netkit::BitStream open;
    // Built by hand: the message id, then for each offer a compressed id, a title and a
    // description. No closing 0 id is written.
    open.Write(LocQuestsMessage::kId);
    for (uint32_t id : {7u, 8u}) {
        open.WriteCompressed(id);
        BitStreamWriteString(open, "Quest " + std::to_string(id));
        BitStreamWriteString(open, "About " + std::to_string(id));
    }
    server.Send(open, address);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows("LocGetQuests", "QuestList"), "Quest 7;Quest 8;");

    // Cut anywhere: at most the offers read whole before the cut.
    LocQuestsMessage whole;
    whole.offers = {{"One", "First", 1}, {"Two", "Second", 2}};
    const game::testing::MessageBytes bytes = game::testing::BytesOf(whole);
    // Every proper prefix of a well-formed message, from one byte up to all but the last. Each
    // must leave the list empty, or holding only the offers that fit whole in the prefix.
    for (size_t length = 1; length < bytes.size(); ++length) {
        SendBytes(game::testing::MessageBytes(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        ASSERT_TRUE(Settle());
        const std::string rows = Rows("LocGetQuests", "QuestList");
        EXPECT_TRUE(rows == "" || rows == "One;" || rows == "One;Two;") << length << ": " << rows;
    }
    // The whole message, sent after all the cut ones, shows that the list still takes offers and
    // that a row still selects its description.
    SendBytes(bytes);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows("LocGetQuests", "QuestList"), "One;Two;");
    ClickRow("LocGetQuests", "QuestList", 0);
    EXPECT_EQ(Rows("LocGetQuests", "QuestDesc"), "First;");
}

TEST_F(QuestScreensInGame, TheLogListsTheHerosQuestsDescribesAndCancelsTheChosenOne)
{
    ScriptPlayer();
    // The quest's title is the format text, and the log must show it literally rather than
    // formatted.
    ScriptItem(20, kQuestScreensInGameOre, In(kHero));
    ScriptItem(21, game::testing::kBlaster, In(kHero));
    ScriptQuest(30, kFormatTitle, "Bring it");
    ASSERT_TRUE(EnterGame());

    Click("Game", "Quests");
    ASSERT_TRUE(dialogs().IsOpen("Quests"));
    // The Game dialog's Quests button stays checked while the log is open, and becomes unchecked
    // again when it closes.
    EXPECT_EQ(Button("Game", "Quests")->GetState(), DialogButton::kChecked);
    EXPECT_EQ(Rows("Quests", "QuestList"), std::string(kFormatTitle) + ";");
    DialogButton* cancel = Button("Quests", "QuestCancel");
    ASSERT_NE(cancel, nullptr);
    // With no row chosen the cancel button is disabled. Pressing it anyway must send nothing,
    // which the single CancelQuestRequest counted below confirms.
    EXPECT_FALSE(cancel->IsEnabled());
    game::testing::PressButton(cancel);

    ClickRow("Quests", "QuestList", 0);
    EXPECT_EQ(Rows("Quests", "QuestDesc"), "Bring it;");
    EXPECT_TRUE(cancel->IsEnabled());
    // Choosing a quest also asks the server for that quest's description by its id.
    DescUpdateRequest described;
    ASSERT_TRUE(server.WaitForRequest(described));
    EXPECT_EQ(described.questId, 30u);

    game::testing::PressButton(cancel);
    CancelQuestRequest cancelled;
    ASSERT_TRUE(server.WaitForRequest(cancelled));
    EXPECT_EQ(cancelled.questId, 30u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count<CancelQuestRequest>(), 1u);

    // Choosing nothing takes the button away again.
    ClickRow("Quests", "QuestList", 0);
    EXPECT_EQ(Rows("Quests", "QuestDesc"), "");
    EXPECT_FALSE(cancel->IsEnabled());

    Click("Game", "Quests");
    EXPECT_FALSE(dialogs().IsOpen("Quests"));
    EXPECT_NE(Button("Game", "Quests")->GetState(), DialogButton::kChecked);
}

TEST_F(QuestScreensInGame, AListedQuestDeletedByTheServerRebuildsTheLogDuringItsNotification)
{
    ScriptPlayer();
    ScriptQuest(30, "First", "One");
    ScriptQuest(31, "Second", "Two");
    ScriptQuest(32, "Third", "Three");
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(dialogs().OpenDialog("Quests"));
    EXPECT_EQ(Rows("Quests", "QuestList"), "First;Second;Third;");
    // Row 1 ("Second") is chosen, so the deletion below removes the selected quest.
    ClickRow("Quests", "QuestList", 1);

    EntityDeletedMessage deleted;
    deleted.entityId = 31;
    Send(deleted);
    ASSERT_TRUE(Settle());
    // The log is rebuilt without the deleted quest. With the selection gone, the description is
    // emptied and the cancel button disabled.
    EXPECT_EQ(Rows("Quests", "QuestList"), "First;Third;");
    EXPECT_EQ(Rows("Quests", "QuestDesc"), "");
    EXPECT_FALSE(Button("Quests", "QuestCancel")->IsEnabled());

    // The observers of the rebuilt log still hear their quests.
    deleted.entityId = 32;
    Send(deleted);
    deleted.entityId = 30;
    Send(deleted);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows("Quests", "QuestList"), "");
    // A few frames are drawn with the emptied log, and the dialog must still close afterwards.
    Frames(3);
    ASSERT_TRUE(dialogs().CloseDialog("Quests"));
}
