/*
 * Tests the HUD chat against a real GL window: SetUp declares a "Game" dialog with a chat display,
 * an input and nested channel flag buttons, plus six empty script boxes, then opens "Game". SetUp
 * also points DlgWrk::MenuDataGameMainInstance at a local panel whose fields come from that
 * dialog, so HUD functions such as FocusHudChatInput and FindHudChatChannelButton act on it. Each
 * test feeds lines through ChatStore or client->interface.AddChatMessage and reads back the
 * display's source text or the buttons' flash state. TearDown restores the saved instance and
 * releases the UI before the client and the GL fixture.
 */
#include "game/screens/HudChat.h"

#include "game/client/Client.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/MessageBoxData.h"
#include "game/ui/TextMarkup.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The chat part of a "Game" panel of the test's own in the engine's window,
// on a client whose dialog manager holds it: the display "ChatDisplay" (a
// few lines high), the input "Message", and the channel flags "FlagsChannel"
// with "Ch1" to "Ch11" inside a panel. The script boxes are plain roots.
class HudChat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The GL fixture comes first because KORVANT_REQUIRE_GL_CONTEXT checks it before the
        // client and the UI are built on it.
        gl = std::make_unique<engine::testing::DirectorGLFixture>(800, 600);
        KORVANT_REQUIRE_GL_CONTEXT(*gl);
        client = std::make_unique<Client>();
        GlobalClient = client.get();
        // Writable files go to the temporary directory; TearDown resets the path to empty after
        // the GL fixture is gone.
        engine::FileUtils::getInstance()->setWritablePath(data.path());
        ui = std::make_unique<game::testing::UiFixture>(client->dialogManager);
        engine::FileUtils::getInstance()->setSearchPaths({ui->dir.path(), KORVANT_RESOURCES});
        std::string flags;
        // Channels 1 to 11 become 18x18 buttons at Y 500 with X = 500 + channel * 20, so Ch1 sits
        // at 520 and Ch11 at 720, all nested inside FlagsChannel.
        for (int channel = 1; channel <= 11; ++channel)
            flags += "<Button Name=\"Ch" + std::to_string(channel) + "\" X=\"" + std::to_string(500 + channel * 20)
                + "\" Y=\"500\" W=\"18\" H=\"18\"/>";
        ui->Declare("Game", 2000,
                    "<Game Id=\"2000\" Rect=\"All\">"
                    "<Text Name=\"ChatDisplay\" X=\"10\" Y=\"400\" W=\"400\" H=\"" + std::to_string(kDisplayHeight)
                        + "\" Size=\"16\" WordWrap=\"1\" Align=\"LEFT\" VAlign=\"BOTTOM\" InnerBorderH=\"5\"/>"
                    "<TextField Name=\"Message\" X=\"10\" Y=\"520\" W=\"400\" H=\"24\" Size=\"16\"/>"
                    "<Image Name=\"Panel\" X=\"500\" Y=\"480\" W=\"300\" H=\"60\">"
                    "<Button Name=\"FlagsChannel\" X=\"500\" Y=\"480\" W=\"18\" H=\"18\">" + flags + "</Button>"
                    "</Image></Game>");
        // The six boxes get ids 3000, 4000, up to 8000, one per declaration.
        int32_t id = 3000;
        for (const char* box : {"NotifyMsgSmall", "NotifyMsgMiddle", "NotifyMsgBig", "QuestionMsgSmall",
                                "QuestionMsgMiddle", "QuestionMsgBig"}) {
            ui->Declare(box, id, "<" + std::string(box) + " Id=\"" + std::to_string(id) + "\" Rect=\"All\"/>");
            id += 1000;
        }
        ASSERT_TRUE(ui->Load());
        ASSERT_TRUE(client->dialogManager.OpenDialog("Game"));
        DialogItem* root = client->dialogManager.GetDialogInfo("Game")->openRoot;
        panel.manager = &client->dialogManager;
        panel.gameDialog = root;
        panel.chatDisplay = root->FindChild("ChatDisplay");
        panel.chatInput = root->FindChild("Message");
        ASSERT_NE(panel.chatDisplay, nullptr);
        ASSERT_NE(panel.chatInput, nullptr);
        // The previous instance is kept so TearDown can restore it before the panel member is
        // destroyed.
        previous = DlgWrk::MenuDataGameMainInstance;
        DlgWrk::MenuDataGameMainInstance = &panel;
    }
    void TearDown() override
    {
        DlgWrk::MenuDataGameMainInstance = previous;
        // Labels go while their GL context lives.
        ui.reset();
        client.reset();
        GlobalClient = nullptr;
        gl.reset();
        engine::FileUtils::getInstance()->setWritablePath("");
    }

    DialogText& Display() { return *panel.chatDisplay->AsText(); }
    // The display's lines without markup.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        const std::string& text = Display().GetSourceText();
        // Lines are separated by the two-character sequence backslash plus n, not a newline, so
        // start skips two characters; an empty text yields one empty line.
        for (size_t start = 0;;) {
            const size_t end = text.find("\\n", start);
            // When end is npos, the length wraps but substr clamps it to the rest of the string.
            lines.push_back(StripTextMarkup(text.substr(start, end - start)));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }
    // The limit subtracts the InnerBorderH of 5 at top and bottom: 100 - 10 = 90 pixels of text.
    bool Fits() { return Display().GetTextExtent().height <= kDisplayHeight - 2 * 5; }
    DialogButton* Flag(int32_t channel)
    {
        // Returns null for a channel without a button, for example 12.
        DialogItem* item = FindHudChatChannelButton(channel);
        return item ? item->AsButton() : nullptr;
    }
    void Say(uint8_t channel, const std::string& text)
    {
        ChatMessage message(ChatMessage::kLine, channel, 0);
        message.text = text;
        client->interface.AddChatMessage(message);
    }

    // Used both in the display declaration and in Fits, so changing it changes both.
    static constexpr int32_t kDisplayHeight = 100;

    std::unique_ptr<engine::testing::DirectorGLFixture> gl;
    std::unique_ptr<Client> client;
    std::unique_ptr<game::testing::UiFixture> ui;
    engine::testing::TempDir data;
    DlgWrk::MenuDataGameMain panel;
    DlgWrk::MenuDataGameMain* previous = nullptr;
};

} // namespace

TEST_F(HudChat, RecentLinesShowTheNewestOfTheShownChannelsThatFit)
{
    ChatStore& store = client->interface.chatStore;
    // An empty store must leave the display with no characters.
    store.ShowRecent(&Display());
    EXPECT_EQ(Display().GetCharCount(true), 0);

    for (int i = 0; i < 30; ++i) {
        store.Add(("line " + std::to_string(i)).c_str(), 1);
        store.Add(("hidden " + std::to_string(i)).c_str(), 3);
    }
    // Clearing only channel 3's bit leaves the "hidden" lines stored but excluded.
    store.mask = ~ChatStore::ChannelBit(3);
    store.ShowRecent(&Display());
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), 12u);
    EXPECT_EQ(shown.back(), "line 29");
    EXPECT_EQ(shown.front(), "line " + std::to_string(30 - shown.size()));
    EXPECT_TRUE(Fits());

    // With room for all of them, twelve at most.
    Display().h = 400;
    store.ShowRecent(&Display());
    EXPECT_EQ(Shown().size(), 12u);
    EXPECT_EQ(Shown().front(), "line 18");

    // One line taller than the display stays.
    Display().h = kDisplayHeight;
    // Three hundred "word " pieces plus "end" make one line taller than the display; it is kept
    // alone, and every older line is dropped.
    std::string longLine;
    for (int i = 0; i < 300; ++i)
        longLine += "word ";
    store.Add((longLine + "end").c_str(), 1);
    store.ShowRecent(&Display());
    const std::string all = StripTextMarkup(Display().GetSourceText());
    EXPECT_EQ(all.find("line"), std::string::npos);
    EXPECT_NE(all.find("end"), std::string::npos);
    EXPECT_FALSE(Fits());
}

TEST_F(HudChat, TheSinkAppendsShownLinesAndFlashesTheButtonOfAHiddenChannelOnce)
{
    Say(1, "first");
    // The display shows the doubled percent as a single "%", with "> " before the text.
    Say(9, "100%% sure");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"> first", "> 100% sure"}));
    for (int i = 0; i < 20; ++i)
        Say(1, "more " + std::to_string(i));
    EXPECT_TRUE(Fits());
    EXPECT_EQ(Shown().back(), "> more 19");

    ChatStore& store = client->interface.chatStore;
    // Channels 3, 0 and 12 are hidden from here on.
    store.mask = ~(ChatStore::ChannelBit(3) | ChatStore::ChannelBit(0) | ChatStore::ChannelBit(12));
    const std::vector<std::string> before = Shown();
    Say(3, "clan talk");
    EXPECT_EQ(Shown(), before);
    ASSERT_NE(Flag(3), nullptr);
    EXPECT_TRUE(Flag(3)->IsFlashing());
    // A non-null userPointer is the mark that prevents a second flash.
    EXPECT_NE(Flag(3)->userPointer, nullptr);
    EXPECT_FALSE(Flag(1)->IsFlashing());

    // A button already marked (the HUD clears the mark) does not flash.
    store.mask &= ~ChatStore::ChannelBit(5);
    // Any non-null value counts as an existing mark.
    Flag(5)->userPointer = reinterpret_cast<void*>(intptr_t{1});
    Say(5, "party talk");
    EXPECT_FALSE(Flag(5)->IsFlashing());

    Say(0, "channel zero");
    EXPECT_TRUE(Flag(0)->IsFlashing());
    // Channel 0 maps to the FlagsChannel button itself, not to a "Ch" child.
    EXPECT_EQ(Flag(0)->name, "FlagsChannel");

    // Above 11: stored, not shown, nothing flashes.
    Say(12, "far");
    // The line is still stored with its channel bit even though no button exists for 12.
    EXPECT_EQ(store.GetLines().back().channelBit, ChatStore::ChannelBit(12));
    for (int channel = 1; channel <= 11; ++channel) {
        if (channel != 3) {
            EXPECT_FALSE(Flag(channel)->IsFlashing()) << channel;
        }
    }
    EXPECT_EQ(Flag(12), nullptr);
}

// The player here has neither hero nor robot: the chat still takes the
// keyboard.
TEST_F(HudChat, TheInputTakesTheFocusWithoutARobotAndGivesItUp)
{
    DialogManager& manager = client->dialogManager;
    FocusHudChatInput();
    // Focus works although this client has no hero or robot.
    ASSERT_EQ(manager.focusedId, panel.chatInput->id);
    UnfocusHudChatInput();
    EXPECT_EQ(manager.focusedId, 0);
    // Without the focus nothing changes.
    const int32_t other = panel.gameDialog->id;
    // Another item holds the focus, so unfocusing the chat must not clear it.
    manager.SetFocus(other);
    UnfocusHudChatInput();
    EXPECT_EQ(manager.focusedId, other);
}

TEST_F(HudChat, AScriptBoxOpensInTheSizeItsTextNeeds)
{
    DialogManager& manager = client->dialogManager;
    MessageBoxData box;
    box.text = "A short notice.";
    // With the default kind, a one-line text opens the small notify box.
    EXPECT_TRUE(box.ShowIn(manager));
    EXPECT_TRUE(manager.IsOpen("NotifyMsgSmall"));

    box.kind = MessageBoxData::kQuestion;
    box.text.clear();
    for (int i = 0; i < 12; ++i)
        box.text += "Words enough to wrap over several lines of the box. ";
    EXPECT_TRUE(box.ShowIn(manager));
    // Either larger question box is accepted, because the wrap depends on the font.
    EXPECT_TRUE(manager.IsOpen("QuestionMsgMiddle") || manager.IsOpen("QuestionMsgBig"));
    for (int i = 0; i < 60; ++i)
        box.text += "Many more words. ";
    EXPECT_TRUE(box.ShowIn(manager));
    EXPECT_TRUE(manager.IsOpen("QuestionMsgBig"));

    // With kind 2 and every dialog destroyed, ShowIn fails and none of the six boxes may open.
    box.kind = 2;
    manager.DestroyAll();
    EXPECT_FALSE(box.ShowIn(manager));
    for (const char* name : {"NotifyMsgSmall", "NotifyMsgMiddle", "NotifyMsgBig", "QuestionMsgSmall",
                             "QuestionMsgMiddle", "QuestionMsgBig"})
        EXPECT_FALSE(manager.IsOpen(name)) << name;
}
