/*
 * GL widget tests of the chat-line commands that CommandGameRegistry lists under kTypeChatLine.
 * SetUp opens a chat text and an input, and points the global MenuDataGameMain instance at a local
 * game that holds both widgets. RecordChatInput captures what reaches the input. Offered asks
 * every command whether it applies to one run of the text, and Run then executes a command by
 * name; the tests always call Offered before Run. TearDown restores the global pointer.
 */
#include "game/client/CommandGameRegistry.h"

#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogText.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include "engine/platform/Application.h"
#include "engine/platform/GLViewImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using game::testing::WidgetGLTest;

namespace {

// What reached the chat input: (event, text).
std::vector<std::pair<uint32_t, std::string>> g_chatInput;

// Only chat and private text events are recorded, with a read as a text pointer. Every event still
// passes to the default worker, so the input behaves as usual.
int32_t RecordChatInput(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventChatText || event == kEventPrivateText)
        g_chatInput.emplace_back(event, reinterpret_cast<const char*>(a));
    return DialogItemDefaultWorker(item, event, a, p);
}

// Opens no browser.
class UrlRecordingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // The link is stored and true is returned, so the command sees success without a browser
    // opening.
    bool openURL(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

// A chat text of three lines in the engine's window: a line from "Rival"
// (name, "> ", words in three colours), a link, and a plain line; and a
// chat input beside it. Runs are the lines the chat-line commands see.
class ChatLineCommands : public WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        // When the GL window is unavailable the test is skipped, and no widget may be touched.
        if (IsSkipped())
            return;
        ASSERT_TRUE(OpenBox(R"(<Text Name="Chat" X="0" Y="0" W="700" H="200" Size="20" Align="LEFT" VAlign="TOP"/>)"
                            R"(<Text Name="Input" X="0" Y="300" W="700" H="40" Size="20"/>)"));
        chat = Child("Chat")->AsText();
        Child("Input")->worker = RecordChatInput;
        // This markup splits into five runs, indexed 0 to 4: the sender's name, the separator, the
        // words, the link and the plain line.
        chat->SetReadyText("\\c<255 0 0>Rival\\b\\c<0 255 0>> \\b\\c<0 0 255>good day\\b\\n"
                           "https://example.org/a?b=1\\n\\c<200 200 200>plain words\\b");
        chat->Relayout();
        // The commands reach the game through this global, so the previous value is saved for
        // TearDown to restore.
        previousGame = DlgWrk::MenuDataGameMainInstance;
        DlgWrk::MenuDataGameMainInstance = &game;
        game.chatDisplay = chat;
        game.chatInput = Child("Input");
        g_chatInput.clear();
    }
    void TearDown() override
    {
        DlgWrk::MenuDataGameMainInstance = previousGame;
        WidgetGLTest::TearDown();
    }

    std::vector<std::string> Offered(DialogText* list, int32_t line)
    {
        std::vector<CommandGame*> commands;
        // Expected names are compared as ordered lists, so the order ListByType returns is part of
        // each expectation.
        CommandGameRegistry::GetInstance()->ListByType(CommandGame::kTypeChatLine, commands);
        std::vector<std::string> names;
        for (CommandGame* command : commands) {
            if (command->PrepareForChatLine(list, line))
                names.push_back(command->GetName());
        }
        return names;
    }
    void Run(const char* name) { CommandGameRegistry::GetInstance()->Execute(name, CommandGame::kTypeChatLine); }

    DialogText* chat = nullptr;
    DlgWrk::MenuDataGameMain game;
    DlgWrk::MenuDataGameMain* previousGame = nullptr;
};

using Names = std::vector<std::string>;

std::string RunTexts(const DialogText& text)
{
    std::string texts;
    for (size_t i = 0; i < text.GetRuns().GetRunCount(); ++i)
        texts += (i ? "|" : "") + text.GetRuns().GetRunText(i);
    return texts;
}

} // namespace

TEST_F(ChatLineCommands, TheSenderOfALineOffersReplyAndPrivateMessage)
{
    ASSERT_EQ(RunTexts(*chat), "Rival|> |good day|https://example.org/a?b=1|plain words");
    // Run 0 is a sender's name, so reply, private message and quoting the name are offered.
    EXPECT_EQ(Offered(chat, 0), (Names{"chat_nick_enter_text_field", "chat_private_message", "chat_reply"}));
    Run("chat_reply");
    Run("chat_private_message");
    Run("chat_nick_enter_text_field");
    // Reply inserts the name with ", ", private message inserts "/w" and the name, and the name
    // command inserts the bare name as chat text.
    EXPECT_EQ(g_chatInput, (std::vector<std::pair<uint32_t, std::string>>{
                               {kEventPrivateText, "Rival, "}, {kEventPrivateText, "/w Rival "}, {kEventChatText, "Rival"}}));

    // Past the last line nothing applies.
    EXPECT_EQ(Offered(chat, 5), Names{});
    // Indexes -1 and 5 lie outside runs 0 to 4.
    EXPECT_EQ(Offered(chat, -1), Names{});
}

TEST_F(ChatLineCommands, ALineWithoutASenderIsCopiedOrQuotedIntoTheInput)
{
    // Run 4 has no sender, so only copying to the clipboard and quoting the run are offered.
    EXPECT_EQ(Offered(chat, 4), (Names{"chat_copy", "chat_enter_text_field"}));
    Run("chat_copy");
    const char* clipboard = engine::GetClipboardString();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_STREQ(clipboard, "plain words");
    Run("chat_enter_text_field");
    EXPECT_EQ(g_chatInput, (std::vector<std::pair<uint32_t, std::string>>{{kEventChatText, "plain words"}}));
}

TEST_F(ChatLineCommands, ALinkOpensInTheBrowserFromAnyText)
{
    // This application's openURL receives the link of run 3 when the command runs.
    UrlRecordingApplication application;
    EXPECT_EQ(Offered(chat, 3), (Names{"chat_copy", "chat_enter_text_field", "text_open_url"}));
    Run("text_open_url");
    EXPECT_EQ(application.urls, (std::vector<std::string>{"https://example.org/a?b=1"}));

    // Another text than the game's chat offers only the link.
    game.chatDisplay = nullptr;
    // With no chat display set, the chat commands drop out and only the link command remains. Run
    // 0 holds no link, so nothing is offered there.
    EXPECT_EQ(Offered(chat, 3), (Names{"text_open_url"}));
    EXPECT_EQ(Offered(chat, 0), Names{});
}
