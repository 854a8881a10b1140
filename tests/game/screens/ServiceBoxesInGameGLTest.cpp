#include "engine/base/Director.h"
#include "game/base/FormatChecked.h"
#include "game/screens/LoadingSplash.h"
#include "game/base/StartupValues.h"
#include "game/client/ChatMessages.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/screens/TeleportScreens.h"
#include "game/client/Interface.h"
#include "game/ui/DialogTextField.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/ServiceBoxesFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RecordingObserver.h"

#include "engine/base/EventKeyboard.h"
#include "engine/renderer/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using KeyCode = engine::EventKeyboard::KeyCode;
constexpr int32_t kServiceBoxesInGameKeyEnter = static_cast<int32_t>(KeyCode::KEY_ENTER);
constexpr int32_t kKeyEscape = static_cast<int32_t>(KeyCode::KEY_ESCAPE);

// The service boxes in the engine's window: the conversion's amount field
// and the world's loading need it.
class ServiceBoxesInWindow : public game::testing::InWindow<game::testing::ServiceBoxes> {
protected:
    void SetUp() override
    {
        inWindow = true;
        InWindow::SetUp();
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }
    // The text as it was set, without the breaks its wrapping put in.
    static std::string Unwrapped(DialogItem* item) { return Unwrapped(item->AsText()->GetSourceText()); }
    static std::string Unwrapped(std::string text)
    {
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
            text.erase(at, 2);
        return text;
    }
    void Key(int32_t key)
    {
        dialogs().OnKey(kEventKeyDown, key);
        dialogs().OnKey(kEventKeyUp, key);
    }

};

} // namespace

TEST_F(ServiceBoxesInWindow, ConversionSendsTheLeadingNumberWithinRangeAndCloses)
{
    ASSERT_TRUE(EnterGameInCity());
    client().worldManager.GetGameSettings().serverWordE = 25;
    struct Case {
        const char* text;
        bool sent;
        uint32_t amount;
    };
    const Case cases[] = {
        {"9999999999", false, 0}, // beyond 2,147,483,647
        {"2147483648", false, 0},
        {"-5", false, 0},
        {"42", true, 42},
        {"abc", true, 0},
        {" 7x", true, 7},
        {"2147483647", true, 2147483647u},
    };
    size_t sent = 0;
    for (const Case& test : cases) {
        const bool opening = !dialogs().IsOpen("ConvertMoney1");
        if (opening) {
            ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"ChangeMoney1"})));
        }
        ASSERT_TRUE(dialogs().IsOpen("ConvertMoney1"));
        EXPECT_EQ(Unwrapped(ItemOf("ConvertMoney1", {"Rate"})), FormatChecked(Loc("location_text_convert_money1"), 25));
        // The field has the focus after the first tick; later the player
        // clicks into it again.
        DialogItem* field = ItemOf("ConvertMoney1", {"Amount"});
        if (!opening)
            dialogs().SetFocus(field->id);
        ASSERT_TRUE(Until([&] { return dialogs().focusedId == field->id; }, std::chrono::seconds(2)));
        field->AsTextField()->SetText(test.text);
        // Enter in the field presses OK.
        Key(kServiceBoxesInGameKeyEnter);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(dialogs().IsOpen("ConvertMoney1"), !test.sent) << test.text;
        if (!test.sent)
            continue;
        ConvertJetsRequest convert;
        ASSERT_TRUE(server.WaitForRequest(convert, sent++)) << test.text;
        EXPECT_EQ(convert.amount, test.amount) << test.text;
    }
    // Escape in the field presses Cancel: closed, nothing sent.
    ASSERT_NO_FATAL_FAILURE(LeftUp(ItemOf("Location", {"ChangeMoney1"})));
    DialogItem* field = ItemOf("ConvertMoney1", {"Amount"});
    field->AsTextField()->SetText("5");
    ASSERT_TRUE(Until([&] { return dialogs().focusedId == field->id; }, std::chrono::seconds(2)));
    Key(kKeyEscape);
    ASSERT_TRUE(Until([&] { return !dialogs().IsOpen("ConvertMoney1"); }, std::chrono::seconds(2)));
    ConvertJetsRequest none;
    EXPECT_FALSE(server.WaitForRequest(none, sent, std::chrono::milliseconds(200)));
}

TEST_F(ServiceBoxesInWindow, QuestionsOpenByTheirTextsSizeShowItLiterallyAndEchoTheirValues)
{
    ASSERT_TRUE(EnterGame());
    const std::string middle(220, 'm');
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "a question long enough for the big box ";
    const std::string xml = "<?xml version=\"1.0\"?><Menu><Button Text=\"x\"/></Menu>";
    struct Case {
        bool question;
        std::string text;
        const char* dialog;
    };
    const std::vector<Case> cases = {
        {true, "Take the job? %s%n%x", "QuestionMsgSmall"},
        {true, xml, "QuestionMsgSmall"},
        {true, words, "QuestionMsgBig"},
        {false, "Done %d", "NotifyMsgSmall"},
        {false, words, "NotifyMsgBig"},
    };
    size_t answers = 0;
    int32_t id = 900;
    for (const Case& test : cases) {
        ScriptQuestionMessage message;
        message.question = test.question;
        message.scriptId = ++id;
        message.text = test.text;
        message.title = "Title %s";
        message.valueA = -3;
        message.valueB = 70000;
        Send(message);
        ASSERT_TRUE(Until([&] { return dialogs().IsOpen(test.dialog); }, std::chrono::seconds(3)))
            << test.dialog << " for " << test.text.size();
        DialogItem* text = ItemOf(test.dialog, {"Menu", "Msg"});
        if (text) {
            EXPECT_EQ(Unwrapped(text), test.text);
        } else {
            auto* list = dynamic_cast<DialogList*>(ItemOf(test.dialog, {"Menu", "MsgList"}));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetRowCount(), 1);
            EXPECT_EQ(Unwrapped(list->GetRowText(0)), test.text);
        }
        EXPECT_EQ(ItemOf(test.dialog, {"Title"})->AsText()->GetSourceText(), "Title %s");
        // No menu was built from the XML text: the box holds what its layout has.
        EXPECT_EQ(ItemOf(test.dialog, {"Menu", "Button"}), nullptr);
        if (!test.question) {
            ClickLocal(test.dialog, 12);
            ASSERT_TRUE(Until([&] { return !dialogs().IsOpen(test.dialog); }, std::chrono::seconds(2)));
            continue;
        }
        const bool yes = answers % 2 == 0;
        ClickLocal(test.dialog, yes ? 10 : 11);
        ScriptAnswerRequest answer;
        ASSERT_TRUE(server.WaitForRequest(answer, answers++));
        EXPECT_EQ(answer.scriptId, static_cast<uint32_t>(id));
        EXPECT_EQ(static_cast<int32_t>(answer.valueA), -3);
        EXPECT_EQ(answer.valueB, 70000u);
        EXPECT_EQ(answer.yes, yes);
        EXPECT_TRUE(Until([&] { return !dialogs().IsOpen(test.dialog); }, std::chrono::seconds(2)));
    }
    // A text of middle height.
    ScriptQuestionMessage message;
    message.question = true;
    message.text = middle;
    for (int i = 0; i < 4; ++i)
        message.text += " word word word word word word word word word word";
    Send(message);
    EXPECT_TRUE(Until([&] { return dialogs().IsOpen("QuestionMsgMiddle"); }, std::chrono::seconds(3)));
}

TEST_F(ServiceBoxesInWindow, TheLoadingScreenFreesStepByStepAndEntersTheGameNoSoonerThanTheServerAllows)
{
    ASSERT_TRUE(EnterGame());
    engine::Director* director = engine::Director::getInstance();
    GetLoadingSplash()->ReleaseFrameInterval();
    director->setAnimationInterval(1.0f / 60.0f);

    int32_t gameEnterSentAt = -1;
    SetRequestTap([&](const netkit::BitStream& stream) {
        if (stream.GetNumberOfBytesUsed() > 0 && stream.GetData()[0] == kMsgGameEnter && gameEnterSentAt < 0)
            gameEnterSentAt = client().GetClientTime();
    });

    RobotTeleportMessage teleport;
    teleport.entityId = kRobot;
    teleport.worldName = "Sample";
    teleport.startX = 1000.0f;
    teleport.startY = 1000.0f;
    // The screen opens between these two instants: lower bounds count from
    // the first, upper bounds from the second, so that slow frames on a
    // loaded machine move neither.
    const int32_t sentAt = client().GetClientTime();
    Send(teleport);
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("Teleportation"); }));
    const int32_t openedAt = client().GetClientTime();
    EXPECT_FALSE(dialogs().IsOpen("Game"));
    EXPECT_EQ(client().interface.viewMode, Interface::kViewNone);
    EXPECT_TRUE(GetLoadingSplash()->HoldsFrameInterval());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 24.0f);
    EXPECT_GE(TeleportGameEnterTime(), sentAt + 3858);
    EXPECT_LE(TeleportGameEnterTime(), openedAt + 4125);

    // The first step at once, the others paced.
    if (TeleportLoadingStepsLeft() == 9)
        Frame();
    EXPECT_EQ(TeleportLoadingStepsLeft(), 8u);
    ASSERT_TRUE(Until([] { return TeleportLoadingStepsLeft() == 0; }));
    EXPECT_GE(client().GetClientTime() - sentAt, 800);

    ASSERT_TRUE(Until([&] { return gameEnterSentAt >= 0; }));
    EXPECT_GE(gameEnterSentAt, sentAt + 3858);
    EXPECT_GT(gameEnterSentAt, TeleportGameEnterTime());
    // The login's game enter came first.
    GameEnterRequest enter;
    EXPECT_TRUE(server.WaitForRequest(enter, 1));

    // The server's game entered hands over to the HUD.
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("Game") && !dialogs().IsOpen("Teleportation"); }));
    EXPECT_EQ(client().connectionState, 4);
    EXPECT_FALSE(GetLoadingSplash()->HoldsFrameInterval());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_NE(Find(kRobot), nullptr);
}

// The server answers the game enter after a teleport with a game entered
// cut short: the client refuses it, the loading screen stays up and nobody
// is told a game entered came (the screen would take it for the entry); the
// message is not tried again. The whole one after it opens the game.
TEST_F(ServiceBoxesInWindow, ACutShortEntryLeavesTheLoadingScreenUp)
{
    ASSERT_TRUE(EnterGame());
    std::vector<std::string> events;
    std::vector<intptr_t> processed;
    game::testing::RecordingObserver observer(&client(), "client", events);
    observer.action = [&](int event) {
        if (event == kClientMessageProcessed)
            processed.push_back(observer.lastA);
    };
    const auto entries = [&] { return std::count(processed.begin(), processed.end(), kMsgEnteredGame); };
    const netkit::BitStream whole = login.afterGameEnter.back();
    login.afterGameEnter.back() = netkit::BitStream(whole.GetData(), whole.GetNumberOfBytesUsed() / 2);

    RobotTeleportMessage teleport;
    teleport.entityId = kRobot;
    teleport.worldName = "Sample";
    teleport.startX = 1000.0f;
    teleport.startY = 1000.0f;
    Send(teleport);
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("Teleportation"); }));
    ASSERT_TRUE(Until([&] { return server.MessagesWithId(kMsgGameEnter).size() == 2; }, std::chrono::seconds(30)));
    ASSERT_TRUE(Settle());
    Frames(25);
    EXPECT_TRUE(dialogs().IsOpen("Teleportation"));
    EXPECT_FALSE(dialogs().IsOpen("Game"));
    EXPECT_EQ(client().connectionState, 3);
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(client().receiveQueue.empty());

    server.Send(whole, address);
    ASSERT_TRUE(Until([&] { return dialogs().IsOpen("Game") && !dialogs().IsOpen("Teleportation"); }));
    EXPECT_EQ(client().connectionState, 4);
    EXPECT_EQ(entries(), 1);
}

// The game may shut down with the loading screen open, after the splash went
// with the main screen: the screen closing then makes no splash, which would
// outlive the window whose director its sprites draw with.
TEST_F(ServiceBoxesInWindow, TheLoadingScreenClosingAfterTheSplashWentMakesNoSplash)
{
    ASSERT_TRUE(EnterGame());
    engine::Director* director = engine::Director::getInstance();
    const float interval = director->getAnimationInterval();
    ASSERT_TRUE(dialogs().OpenDialog("Teleportation"));
    EXPECT_TRUE(GetLoadingSplash()->HoldsFrameInterval());
    DestroyLoadingSplash();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);

    ASSERT_TRUE(dialogs().CloseDialog("Teleportation"));
    // A splash registers its sheet's frames as it loads.
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("begin/background"), nullptr);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
}
