/*
 * Drives the poll screen in game, in the engine's window, against the test server. The fixture
 * enters the game, opens the screen from the HUD's poll button and reads the Russian texts. Each
 * test feeds poll list and poll detail messages to the client and reads the screen's lists,
 * caption, content and usable controls. It checks the poll requests the client sends back through
 * `NextOp`, which reads them in order and keeps a count, so `ExpectNoMoreOps` can prove that
 * nothing more went out. The tests cover paging, voting and typed answers, the ten-second refresh,
 * and messages that are cut short or announce huge counts.
 */
#include "game/base/StartupValues.h"
#include "game/base/StringHash.h"
#include "game/base/BitStreamStrings.h"
#include "game/client/DataMessages.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/screens/MenuDataPollMain.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/TextMarkup.h"
#include "game/screens/ScreenLinks.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/ScreenRows.h"
#include "tests/support/GLTestContext.h"

#include "engine/base/EventKeyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

// The left Alt key code as `dialogs().OnKey` takes it; holding it while voting sets the request's
// flag.
constexpr int32_t kKeyAlt = static_cast<int32_t>(engine::EventKeyboard::KeyCode::KEY_LEFT_ALT);
// A poll name with format signs, a tab and a control byte. Tests expect it shown and hashed
// exactly as sent.
const char* const kHostile = "Bridges %s%n\t\x01";

// Builds one answer of a poll. The first count and mark are the ones mode 1 shows; mode 0 shows
// the second ones.
PollVariant Variant(const std::string& text, uint32_t id, uint32_t first, uint32_t second, bool firstMark,
                    bool secondMark)
{
    PollVariant variant;
    variant.text = text;
    variant.id = id;
    variant.firstCount = first;
    variant.secondCount = second;
    variant.firstMark = firstMark;
    variant.secondMark = secondMark;
    return variant;
}

// The player in game, in the engine's window (the answer field is an engine
// text field), with the poll screen open from the HUD's button.
class PollScreenInGame : public game::testing::InWindow<InGameTest> {
protected:
    // `Ready()` false leaves the test with nothing opened; the base `SetUp` decides it. Otherwise
    // the poll button's press opens the screen, and that sends the first list request, which each
    // test reads with `NextOp`.
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        // The screen's fixed texts as a player reads them in Russian.
        ReadTexts("ru");
        ASSERT_TRUE(EnterGame());
        game::testing::PressButton(Button("Game", "Poll"));
        ASSERT_TRUE(dialogs().IsOpen("Poll"));
    }
    void TearDown() override
    {
        // Clears the tap first: it captures `this` and must not run once the fixture is torn down.
        SetRequestTap({});
        InWindow::TearDown();
    }

    DialogButton* Button(const char* dialog, const char* name)
    {
        DialogItem* item = ItemOf(dialog, {name});
        return item ? item->AsButton() : nullptr;
    }
    void Click(const char* name) { game::testing::PressButton(Button("Poll", name)); }
    DialogList* List(const char* name) { return AsDialogList(ItemOf("Poll", {name})); }
    // `RowTexts` gives the rows joined with a ";" after each, e.g. "A;B;"; an empty list gives "".
    std::string Rows(const char* name) { return game::testing::RowTexts(List(name)); }
    void ClickRow(const char* list, int32_t row) { game::testing::PressRow(List(list), row); }
    // The page's text without its markup and line breaks.
    std::string Content()
    {
        DialogList* list = List("Content");
        // Any row count other than one gives "(not one row)", so a broken page fails the
        // comparison and does not crash.
        return list && list->GetRowCount() == 1 ? StripTextMarkup(list->GetRowText(0)) : "(not one row)";
    }
    std::string Caption()
    {
        DialogItem* item = ItemOf("Poll", {"Caption"});
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    // The buttons and the field in view.
    std::string Usable()
    {
        // Lists the controls that are both visible and enabled, in this fixed order, joined by
        // single blanks. With none it gives "", as on the category page.
        std::string shown;
        for (const char* name : {"PagePrev", "AddAnswer", "Poll", "AddAnswerText"}) {
            DialogItem* item = ItemOf("Poll", {name});
            if (item && item->IsVisible() && item->IsEnabled())
                shown += std::string(shown.empty() ? "" : " ") + name;
        }
        return shown;
    }
    DialogTextField* Field()
    {
        DialogItem* item = ItemOf("Poll", {"AddAnswerText"});
        return item ? item->AsTextField() : nullptr;
    }

    // The next poll request the server reads.
    PollOpRequest NextOp()
    {
        // `_opsRead` is the index of the next unread poll request. Each call waits for that one
        // and moves on, so requests are read strictly in the order sent.
        PollOpRequest op;
        EXPECT_TRUE(server.WaitForRequest(op, _opsRead++));
        return op;
    }
    void ExpectNoMoreOps()
    {
        ASSERT_TRUE(Settle());
        // Equal counts mean every poll request the server got was read by `NextOp`; one more sent
        // after the settle would fail here.
        EXPECT_EQ(server.MessagesWithId(PollOpRequest::kId).size(), _opsRead);
    }

    void SendList(const std::vector<PollListEntry>& entries, uint32_t token)
    {
        PollsMessage message;
        // Kind 0 carries the list of polls with their categories; the token is echoed by the
        // client's later list requests (9 here gives `first` 9).
        message.kind = 0;
        message.list = entries;
        message.listToken = token;
        Send(message);
        ASSERT_TRUE(Settle());
    }
    static PollsMessage Details(const std::string& name, uint8_t mode, std::vector<PollVariant> variants)
    {
        PollsMessage message;
        // Kind 1 carries one poll. Its token 11 comes back as `second` in every details request
        // after it, as the tests check.
        message.kind = 1;
        message.details.name = name;
        message.details.text = "Which one?";
        message.details.mode = mode;
        message.details.variants = std::move(variants);
        message.details.pollToken = 11;
        return message;
    }
    // Categories B, A, B; the "B" polls and the chosen "Bridges" asked for.
    void ShowBridges()
    {
        // Categories are sorted and kept once, so row 1 is "B". Its polls in received order are
        // "Roads" and `kHostile`, so the second row 1 picks `kHostile`. Asked for the first time,
        // the request has no token yet (`second` 0).
        SendList({{"Roads", "B"}, {"Taxes", "A"}, {kHostile, "B"}}, 9);
        ClickRow("ContentList", 1);
        ClickRow("ContentList", 1);
        const PollOpRequest asked = NextOp();
        EXPECT_EQ(asked.operation, PollOpRequest::kDetails);
        EXPECT_EQ(asked.first, StringHash(kHostile));
        EXPECT_EQ(asked.second, 0u);
    }
    void SendDetails(const PollsMessage& message)
    {
        Send(message);
        ASSERT_TRUE(Settle());
    }

    // Filled by the request tap in the timing test: the game clock and the request, for each poll
    // request sent.
    std::vector<std::pair<int32_t, PollOpRequest>> tapped;

private:
    size_t _opsRead = 0;
};

} // namespace

TEST_F(PollScreenInGame, CategoriesThenTheirPollsThenOnePollWithItsVotes)
{
    EXPECT_EQ(Button("Game", "Poll")->GetState(), DialogButton::kChecked);
    // Opening the screen asks for the list with no token (`first` 0).
    const PollOpRequest opened = NextOp();
    EXPECT_EQ(opened.operation, PollOpRequest::kList);
    EXPECT_EQ(opened.first, 0u);

    SendList({{"Roads", "B"}, {"Taxes", "A"}, {kHostile, "B"}}, 9);
    // Three entries in categories B, A, B give two category rows, sorted. The votes column stays
    // empty until a poll is shown.
    EXPECT_EQ(Rows("ContentList"), "A;B;");
    EXPECT_EQ(Rows("ContentListRang"), "");
    EXPECT_EQ(Content(), "Выберите категорию голосования");
    EXPECT_EQ(Usable(), "");
    // No category chosen yet: both parts of the "category/poll" caption are empty.
    EXPECT_EQ(Caption(), "/");

    ClickRow("ContentList", 1);
    EXPECT_EQ(Rows("ContentList"), std::string("Roads;") + kHostile + ";");
    EXPECT_EQ(Content(), "Выберите голосование");
    EXPECT_EQ(Usable(), "PagePrev");
    EXPECT_EQ(Caption(), "B/");

    ClickRow("ContentList", 1);
    PollOpRequest asked = NextOp();
    EXPECT_EQ(asked.operation, PollOpRequest::kDetails);
    EXPECT_EQ(asked.first, StringHash(kHostile));
    EXPECT_EQ(asked.second, 0u);

    // Mode 0 shows each answer's second count and mark: "b" is marked, and the votes read 3, 7, 5.
    PollsMessage poll = Details(kHostile, 0,
                                {Variant("a", 1, 9, 3, false, false), Variant("b", 2, 1, 7, true, true),
                                 Variant("c", 3, 2, 5, true, false)});
    // The string at key 5 pairs with the integer at key 5, giving "paved %s: 2". Its format sign
    // is shown, not expanded.
    poll.details.strings = {{5, "paved %s"}};
    poll.details.integers.Set(5, 2);
    poll.details.ownersFlag = true;
    poll.details.owners = {"Ann", "Bob"};
    SendDetails(poll);
    EXPECT_EQ(Caption(), std::string("B/") + kHostile);
    EXPECT_EQ(Rows("ContentList"), "варианты;a;[x] b;c;");
    EXPECT_EQ(Rows("ContentListRang"), "голоса;3;7;5;");
    EXPECT_EQ(Content(), "Which one?paved %s: 2Владельцы:  Ann  Bob");
    EXPECT_EQ(Usable(), "PagePrev AddAnswer Poll AddAnswerText");

    // The votes' header orders by votes, the answers' header by text; each
    // click lets the header row go again.
    ClickRow("ContentListRang", 0);
    EXPECT_EQ(Rows("ContentList"), "варианты;[x] b;c;a;");
    EXPECT_EQ(Rows("ContentListRang"), "голоса;7;5;3;");
    EXPECT_EQ(List("ContentListRang")->GetSelected(), -1);
    ClickRow("ContentList", 0);
    EXPECT_EQ(Rows("ContentList"), "варианты;a;[x] b;c;");
    EXPECT_EQ(List("ContentList")->GetSelected(), -1);

    // Mode 1 counts the first votes and marks.
    poll.details.mode = 1;
    SendDetails(poll);
    // Mode 1 takes the first counts (9, 1, 2) and the first marks, which mark both "b" and "c".
    EXPECT_EQ(Rows("ContentList"), "варианты;a;[x] b;[x] c;");
    EXPECT_EQ(Rows("ContentListRang"), "голоса;9;1;2;");

    // Back a page at a time.
    Click("PagePrev");
    EXPECT_EQ(Rows("ContentList"), std::string("Roads;") + kHostile + ";");
    EXPECT_EQ(Caption(), "B/");
    Click("PagePrev");
    EXPECT_EQ(Rows("ContentList"), "A;B;");
    // Already on the categories, a third "PagePrev" changes nothing.
    Click("PagePrev");
    EXPECT_EQ(Rows("ContentList"), "A;B;");
    ExpectNoMoreOps();
}

TEST_F(PollScreenInGame, AVoteNamesTheChosenAnswerAndAsksForThePollAgain)
{
    NextOp();
    ShowBridges();
    // The answer "b" has id 22, which the vote by id must carry.
    SendDetails(Details(kHostile, 0, {Variant("a", 1, 0, 3, false, false), Variant("b", 22, 0, 7, false, false)}));

    // Without a chosen answer nothing goes.
    Click("Poll");
    // Row 0 is the header; choosing it chooses no answer, so this "Poll" still sends nothing.
    ClickRow("ContentList", 0);
    Click("Poll");
    ExpectNoMoreOps();

    // Row 2 is "b", the second answer after the header.
    ClickRow("ContentList", 2);
    Click("Poll");
    PollOpRequest vote = NextOp();
    EXPECT_EQ(vote.operation, PollOpRequest::kVoteById);
    EXPECT_EQ(vote.first, StringHash(kHostile));
    EXPECT_EQ(vote.second, 22u);
    EXPECT_FALSE(vote.flag);
    // A vote is followed at once by a details request with the poll's token 11, and the answer's
    // selection is cleared.
    PollOpRequest again = NextOp();
    EXPECT_EQ(again.operation, PollOpRequest::kDetails);
    EXPECT_EQ(again.first, StringHash(kHostile));
    EXPECT_EQ(again.second, 11u);
    EXPECT_EQ(List("ContentList")->GetSelected(), -1);

    // The wheel moves the slider a row's share, and the slider both lists.
    ASSERT_EQ(Root("Poll")->Call(kEventWheelForward), kHandled);
    EXPECT_FLOAT_EQ(List("ContentList")->GetScroll(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(List("ContentListRang")->GetScroll(), 1.0f / 3.0f);
    // Two steps back from 1/3 stop at 0, not below.
    Root("Poll")->Call(kEventWheelBack);
    Root("Poll")->Call(kEventWheelBack);
    EXPECT_FLOAT_EQ(List("ContentList")->GetScroll(), 0.0f);
    EXPECT_FLOAT_EQ(List("ContentListRang")->GetScroll(), 0.0f);

    // Alt held: the flag is set; mode 1 votes by the answer's text.
    SendDetails(Details(kHostile, 1, {Variant("a %n", 1, 0, 3, false, false)}));
    ClickRow("ContentList", 1);
    dialogs().OnKey(kEventKeyDown, kKeyAlt);
    Click("Poll");
    dialogs().OnKey(kEventKeyUp, kKeyAlt);
    vote = NextOp();
    EXPECT_EQ(vote.operation, PollOpRequest::kVoteByText);
    EXPECT_EQ(vote.text, "a %n");
    EXPECT_TRUE(vote.flag);
    EXPECT_EQ(NextOp().operation, PollOpRequest::kDetails);
    ExpectNoMoreOps();
}

TEST_F(PollScreenInGame, AnAnswerIsSentFromTheFieldAndARefreshClearsWhatIsTyped)
{
    NextOp();
    ShowBridges();
    SendDetails(Details(kHostile, 0, {Variant("a", 1, 0, 3, false, false)}));
    DialogTextField* field = Field();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetInput(), nullptr);

    // Empty: it only takes the focus.
    Click("AddAnswer");
    EXPECT_EQ(dialogs().focusedId, field->id);
    ExpectNoMoreOps();

    field->SetText("My %s answer");
    Click("AddAnswer");
    // The typed answer goes as a vote by text, sent as typed. It is followed by a details request.
    // The field is then emptied and loses the focus.
    const PollOpRequest answer = NextOp();
    EXPECT_EQ(answer.operation, PollOpRequest::kVoteByText);
    EXPECT_EQ(answer.first, StringHash(kHostile));
    EXPECT_EQ(answer.text, "My %s answer");
    EXPECT_FALSE(answer.flag);
    EXPECT_EQ(NextOp().operation, PollOpRequest::kDetails);
    EXPECT_EQ(field->GetText(), "");
    EXPECT_NE(dialogs().focusedId, field->id);

    // Half typed when the periodic answer comes: gone.
    field->SetText("half");
    // A details message, such as the periodic refresh's answer, empties the field even while the
    // player is typing.
    SendDetails(Details(kHostile, 0, {Variant("a", 1, 0, 4, false, false)}));
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(Rows("ContentListRang"), "голоса;4;");
}

TEST_F(PollScreenInGame, WhileOpenARequestGoesEveryTenSecondsOfTheGameClockNeverSooner)
{
    NextOp();
    // Seen as they are sent, with the game time of the sending.
    std::vector<std::pair<int32_t, PollOpRequest>>& sent = tapped;
    // The tap sees each outgoing stream. It reads the message id byte and keeps only poll requests
    // that read whole, stamped with the game clock at sending.
    SetRequestTap([this](const netkit::BitStream& stream) {
        netkit::BitStream body(stream.GetData(), stream.GetNumberOfBytesUsed());
        uint8_t id = 0;
        PollOpRequest op;
        if (body.Read(id) && id == PollOpRequest::kId && op.Read(body))
            tapped.emplace_back(client().gameClock, op);
    });
    const int32_t start = client().gameClock;
    ASSERT_TRUE(FramesUntil([&] { return sent.size() == 1; }));
    SendList({{"Roads", "B"}}, 9);
    ASSERT_TRUE(FramesUntil([&] { return sent.size() == 2; }));
    // The first periodic request comes about ten seconds of game clock after opening, within 40
    // under the mark. The next comes more than 10000 but at most 10040 later.
    EXPECT_GT(sent[0].first - start, 10000 - 40);
    EXPECT_EQ(sent[0].second.operation, PollOpRequest::kList);
    EXPECT_EQ(sent[1].second.operation, PollOpRequest::kList);
    // The periodic list request carries the token 9 of the last list received.
    EXPECT_EQ(sent[1].second.first, 9u);
    const int32_t interval = sent[1].first - sent[0].first;
    EXPECT_GT(interval, 10000);
    EXPECT_LE(interval, 10040);

    // With a poll shown the poll is asked for.
    ClickRow("ContentList", 0);
    ClickRow("ContentList", 0);
    // Choosing a poll asks for it at once, as the third request, apart from the timer.
    ASSERT_EQ(sent.size(), 3u);
    SendDetails(Details("Roads", 0, {}));
    ASSERT_TRUE(FramesUntil([&] { return sent.size() == 4; }));
    EXPECT_EQ(sent[3].second.operation, PollOpRequest::kDetails);
    EXPECT_EQ(sent[3].second.first, StringHash("Roads"));
    EXPECT_EQ(sent[3].second.second, 11u);
    // The periodic details request is timed from the previous periodic one (`sent[1]`), not from
    // the click. It carries the poll's token 11.
    EXPECT_GT(sent[3].first - sent[1].first, 10000);
    EXPECT_LE(sent[3].first - sent[1].first, 10040);
}

TEST_F(PollScreenInGame, BadPollMessagesKeepWhatWasReadAndTheScreenStaysUsable)
{
    NextOp();
    SendList({{"Roads", "B"}, {"Taxes", "A"}}, 9);
    DlgWrk::MenuDataPollMain& poll = *DlgWrk::MenuDataPollMainInstance;

    // A list cut anywhere: the entries read whole, the old token.
    PollsMessage list;
    list.list = {{"One", "C"}, {"Two", "D"}};
    list.listToken = 12;
    const game::testing::MessageBytes bytes = game::testing::BytesOf(list);
    // Each proper prefix of the message is sent. An entry is taken only when read whole, hence
    // "C;" for some lengths; a message cut anywhere may also leave the old rows or none. The list
    // token changes only with a whole message.
    for (size_t length = 1; length < bytes.size(); ++length) {
        SendBytes(game::testing::MessageBytes(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        ASSERT_TRUE(Settle());
        const std::string rows = Rows("ContentList");
        EXPECT_TRUE(rows == "A;B;" || rows == "" || rows == "C;" || rows == "C;D;") << length << ": " << rows;
        EXPECT_EQ(poll.listToken, 9u) << length;
    }
    SendBytes(bytes);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows("ContentList"), "C;D;");
    EXPECT_EQ(poll.listToken, 12u);

    // A poll announcing four billion answers with one in the body; the
    // tables announcing as many.
    for (int table = 0; table < 3; ++table) {
        netkit::BitStream out;
        out.Write(PollsMessage::kId);
        out.Write(uint8_t{1});
        for (const char* text : {"Huge", "text", "", ""})
            BitStreamWriteString(out, text);
        out.WriteCompressed(uint32_t{0});
        out.Write(uint8_t{0});
        out.Write(table == 0);
        if (table == 0)
            out.WriteCompressed(4000000000u);
        out.WriteCompressed(table == 1 ? 4000000000u : 0u);
        out.WriteCompressed(4000000000u);
        BitStreamWriteString(out, "only");
        for (uint32_t value : {1u, 2u, 3u})
            out.WriteCompressed(value);
        out.Write(false);
        out.Write(false);
        server.Send(out, address);
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows("ContentList"), "C;D;");

    // A whole poll cut at every length: the screen goes on.
    ClickRow("ContentList", 0);
    ClickRow("ContentList", 0);
    PollsMessage details = Details("One", 0, {Variant("a", 1, 0, 3, false, false)});
    details.details.owners = {"Ann"};
    details.details.ownersFlag = true;
    const game::testing::MessageBytes poll1 = game::testing::BytesOf(details);
    // Every proper prefix of a whole poll. The caption keeps "C/" (category chosen, no poll shown)
    // until the whole message arrives.
    for (size_t length = 1; length < poll1.size(); ++length)
        SendBytes(game::testing::MessageBytes(poll1.begin(), poll1.begin() + static_cast<long>(length)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Caption(), "C/");
    SendBytes(poll1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Caption(), "C/One");
    EXPECT_EQ(Rows("ContentList"), "варианты;a;");
    // From the poll, "PagePrev" goes back to category C's polls, whose only entry is "One".
    Click("PagePrev");
    EXPECT_EQ(Rows("ContentList"), "One;");
}
