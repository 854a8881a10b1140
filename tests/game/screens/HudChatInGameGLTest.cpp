#include "game/base/StartupValues.h"
#include "game/client/ChatMessages.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/HudChat.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/MenuDataHistoryChatMain.h"
#include "game/render3d/RenderSettings.h"
#include "game/ui/ChatHistory.h"
#include "game/ui/DialogList.h"
#include "game/ui/ChatStore.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/client/Interface.h"
#include "game/ui/TextMarkup.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SampleClientSetup.h"
#include "tests/support/TempDir.h"

#include "engine/2d/Label.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/TextFieldTTF.h"
#include "engine/base/Director.h"
#include "engine/base/EventKeyboard.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using engine::testing::readFile;
using game::testing::InGameTest;

namespace {

using KeyCode = engine::EventKeyboard::KeyCode;
constexpr int32_t kKeyEnter = static_cast<int32_t>(KeyCode::KEY_ENTER);
constexpr int32_t kKeyUp = static_cast<int32_t>(KeyCode::KEY_UP_ARROW);
constexpr int32_t kKeyDown = static_cast<int32_t>(KeyCode::KEY_DOWN_ARROW);
constexpr int32_t kChatKeyCtrl = static_cast<int32_t>(KeyCode::KEY_LEFT_CTRL);
constexpr int32_t kKeyC = static_cast<int32_t>(KeyCode::KEY_C);
constexpr uint32_t kBob = 70;

// Draws what it is set to alone: the runs of one text or the engine field
// of one text input, each without a clip, a whole item as it shows, or
// every dialog as the client draws them.
class OneItemNode : public engine::Node {
public:
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override
    {
        if (runs)
            runs->DrawRuns();
        if (input)
            input->visit();
        if (item && item->showWorker)
            item->showWorker(item);
        if (dialogs)
            dialogs->Draw();
    }
    DialogText* runs = nullptr;
    engine::Node* input = nullptr;
    DialogItem* item = nullptr;
    DialogManager* dialogs = nullptr;
};

// A rectangle of window pixels, right and bottom exclusive.
struct DrawnBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left; }
};

// The player in game with another player's robot "Bob" beside the own, in
// the engine's window (the chat input's text field and the clipboard need
// it); the chat lines the player types go in through the keyboard of the
// dialogs.
class HudChatInGame : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        ScriptPlayer();
        ScriptRobot(kBob, At(kRobotCellX + 2, kRobotCellY), "Bob");
        ASSERT_TRUE(EnterGame());
        ASSERT_NE(Input(), nullptr);
        ASSERT_NE(Input()->GetInput(), nullptr);
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }

    DialogTextField* Input()
    {
        DialogItem* item = ItemOf("Game", {"Chat", "Message"});
        return item ? item->AsTextField() : nullptr;
    }
    DialogButton* Button(std::initializer_list<const char*> path)
    {
        DialogItem* item = ItemOf("Game", path);
        return item ? item->AsButton() : nullptr;
    }
    DialogButton* Choice(int channel)
    {
        return Button({"Chat", "SelectChannel", ("Ch" + std::to_string(channel)).c_str()});
    }
    DialogButton* Filter(int channel)
    {
        return Button({"Chat", "FlagsChannel", ("Ch" + std::to_string(channel)).c_str()});
    }
    static bool Checked(const DialogButton* button) { return button && button->GetState() == DialogButton::kChecked; }
    ChatStore& Store() { return client().interface.chatStore; }

    void Key(int32_t key)
    {
        dialogs().OnKey(kEventKeyDown, key);
        dialogs().OnKey(kEventKeyUp, key);
    }
    // The player types a line into the focused chat input and presses Enter.
    void Type(const std::string& text)
    {
        FocusHudChatInput();
        ASSERT_EQ(dialogs().focusedId, Input()->id);
        Input()->SetText(text);
        ASSERT_EQ(Input()->GetText(), text);
        Key(kKeyEnter);
    }
    // The next chat request the server reads.
    ChatRequest NextLine()
    {
        ChatRequest line;
        EXPECT_TRUE(server.WaitForRequest(line, _linesRead++));
        return line;
    }
    // No further chat request reached the server.
    void ExpectNoMoreLines()
    {
        ASSERT_TRUE(Settle());
        EXPECT_EQ(server.MessagesWithId(ChatRequest::kId).size(), _linesRead);
    }
    static void ExpectLine(const ChatRequest& line, const std::string& text, uint8_t channel)
    {
        EXPECT_EQ(line.text, text);
        EXPECT_EQ(line.channel, channel);
        // No unit is named and none is selected: no speaker.
        EXPECT_FALSE(line.speaks);
        EXPECT_EQ(line.unitId, 0u);
    }

    // The chat display's lines without markup.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        DialogItem* display = ItemOf("Game", {"Chat", "ChatDisplay"});
        const std::string text = display ? display->AsText()->GetSourceText() : std::string();
        for (size_t start = 0; !text.empty();) {
            const size_t end = text.find("\\n", start);
            lines.push_back(StripTextMarkup(text.substr(start, end - start)));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }
    // A line of the server's chat from Bob.
    void Say(const std::string& text, uint8_t channel = 2)
    {
        ChatLineMessage message;
        message.senderId = kBob;
        message.line.kind = ChatMessage::kLine;
        message.line.channel = channel;
        message.line.text = text;
        Send(message);
    }

    // What the node draws over magenta: where its pixels lie in the window
    // (origin top left); the frame is kept under the name when one is given.
    DrawnBox DrawAlone(OneItemNode& node, const std::string& shot = {})
    {
        engine::Director* director = gl->director();
        if (!_sceneRunning) {
            director->setProjection(engine::Director::Projection::_2D);
            engine::Scene* scene = engine::Scene::create();
            scene->addChild(&node);
            director->runWithScene(scene);
            _sceneRunning = true;
        }
        // The frame buffers are cleared after the renderer, the window's
        // with them.
        const engine::Color4F magenta(1.0f, 0.0f, 1.0f, 1.0f);
        director->getRenderer()->setClearColor(magenta);
        if (engine::experimental::FrameBuffer* window = engine::experimental::FrameBuffer::getDefaultFBO())
            window->setClearColor(magenta);
        lastFrame = gl->drawFrame();
        const std::vector<uint8_t>& frame = lastFrame;
        if (!shot.empty())
            game::testing::SaveFramePng(frame, gl->width(), gl->height(), std::string(KORVANT_TEST_OUTPUT) + shot);
        DrawnBox box{gl->width(), gl->height(), 0, 0};
        for (int row = 0; row < gl->height(); ++row) {
            for (int column = 0; column < gl->width(); ++column) {
                const uint8_t* pixel = &frame[(static_cast<size_t>(row) * static_cast<size_t>(gl->width())
                                               + static_cast<size_t>(column)) * 4];
                if (pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255)
                    continue;
                const int y = gl->height() - 1 - row;
                box.left = std::min(box.left, column);
                box.right = std::max(box.right, column + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box.right > box.left ? box : DrawnBox{};
    }

    // The colour of a pixel of the last frame drawn alone (origin top left).
    bool DrawnIn(int x, int y, const engine::Color4B& colour) const
    {
        const size_t at = (static_cast<size_t>(gl->height() - 1 - y) * static_cast<size_t>(gl->width())
                           + static_cast<size_t>(x)) * 4;
        return at + 3 < lastFrame.size() && lastFrame[at] == colour.r && lastFrame[at + 1] == colour.g
            && lastFrame[at + 2] == colour.b;
    }

    std::vector<uint8_t> lastFrame;
    size_t _linesRead = 0;
    bool _sceneRunning = false;
};

// Two hundred characters: words with the separators the wrapping breaks
// after, one of its lines beginning "lets"; or one unbroken word.
std::string LongChatLine(bool words)
{
    const std::string piece = words ? "Who lets the crates pass the gate, and who waits? " : "Unbroken_";
    std::string line;
    while (line.size() < 200)
        line += piece;
    line.resize(200);
    return line;
}

} // namespace

TEST_F(HudChatInGame, AHashLineChoosesItsChannelAndSendsTheTextFromItsBlank)
{
    EXPECT_EQ(GetHudChatChannel(), 2);
    EXPECT_TRUE(Checked(Choice(2)));

    Type("#8 hi");
    ExpectLine(NextLine(), " hi", 2);
    EXPECT_EQ(GetHudChatChannel(), 2);
    EXPECT_TRUE(Input()->GetText().empty());

    Type("#3 hello");
    ExpectLine(NextLine(), " hello", 3);
    EXPECT_EQ(GetHudChatChannel(), 3);
    EXPECT_TRUE(Checked(Choice(3)));
    EXPECT_FALSE(Checked(Choice(2)));

    Type("plain");
    ExpectLine(NextLine(), "plain", 3);

    // Without a blank the channel changes and nothing goes; no number, or
    // one beyond 32 bits, changes nothing.
    Type("#5");
    EXPECT_EQ(GetHudChatChannel(), 5);
    Type("#x1 a");
    Type("#4294967299 b");
    ExpectLine(NextLine(), " a", 5);
    ExpectLine(NextLine(), " b", 5);
    EXPECT_EQ(GetHudChatChannel(), 5);
    // A chat command of the client runs here.
    Type("/calc 2 + 3");
    ExpectNoMoreLines();
}

TEST_F(HudChatInGame, AnExecLineThatIsRefusedIsNotSentAsChat)
{
    engine::testing::TempDir outside;
    outside.write("secret.txt", "outside line\n");
    std::filesystem::create_symlink(outside.path() + "secret.txt", folder.path() + "link.txt");

    Type("/exec link.txt 1");
    Type("/exec missing.txt 1");
    Type("/exec");
    Type("after");
    ExpectLine(NextLine(), "after", 2);
    ExpectNoMoreLines();
    EXPECT_EQ(readFile(outside.path() + "secret.txt"), "outside line\n");
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.ends_with("> File not found"); }),
              2)
        << ::testing::PrintToString(shown);
}

TEST_F(HudChatInGame, OnThePrivateChannelALineIsWhisperedToTheFireTarget)
{
    Choice(4)->Click(false);
    EXPECT_EQ(GetHudChatChannel(), 4);
    EXPECT_TRUE(Checked(Choice(4)));
    EXPECT_EQ(dialogs().focusedId, Input()->id);

    // No fire target: nothing goes.
    Type("hi");
    ExpectNoMoreLines();

    Entity* bob = Find(kBob);
    ASSERT_NE(bob, nullptr);
    client().interface.fireTarget = bob->GetHandle();
    Type("hi");
    ExpectLine(NextLine(), "/w Bob hi", 4);
    Type("/x");
    ExpectLine(NextLine(), "/x", 2);
    // A typed percent sign stays as it is.
    Type("100%s");
    ExpectLine(NextLine(), "/w Bob 100%s", 4);
    ExpectNoMoreLines();
}

TEST_F(HudChatInGame, UpAndDownWalkTheSentLines)
{
    Type("first");
    Type("second");
    Type("first");
    EXPECT_EQ(Store().GetSentLines(), (std::vector<std::string>{"second", "first"}));

    FocusHudChatInput();
    Key(kKeyUp);
    EXPECT_EQ(Input()->GetText(), "first");
    Key(kKeyUp);
    EXPECT_EQ(Input()->GetText(), "second");
    Key(kKeyUp);
    EXPECT_EQ(Input()->GetText(), "second");
    Key(kKeyDown);
    EXPECT_EQ(Input()->GetText(), "first");
    Key(kKeyDown);
    EXPECT_TRUE(Input()->GetText().empty());

    for (int i = 0; i < 10; ++i)
        Type("line " + std::to_string(i));
    ASSERT_EQ(Store().GetSentLines().size(), 9u);
    EXPECT_EQ(Store().GetSentLines().front(), "line 1");
    FocusHudChatInput();
    Key(kKeyUp);
    EXPECT_EQ(Input()->GetText(), "line 9");
}

TEST_F(HudChatInGame, FilterButtonsShowAndHideChannelsButNineAndTenStayShown)
{
    for (int channel = 1; channel <= 11; ++channel)
        EXPECT_TRUE(Checked(Filter(channel))) << channel;

    const uint32_t all = Store().mask;
    Filter(10)->Click(false);
    EXPECT_TRUE(Checked(Filter(10)));
    EXPECT_EQ(Store().mask, all);

    Say("before", 3);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown().back(), "Bob> before");

    Filter(3)->Click(false);
    EXPECT_FALSE(Checked(Filter(3)));
    EXPECT_EQ(Store().mask, all & ~ChatStore::ChannelBit(3));
    for (const std::string& line : Shown())
        EXPECT_NE(line, "Bob> before");

    // A line of the hidden channel flashes its button and marks it once;
    // showing the channel again clears the mark.
    Say("hidden", 3);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Filter(3)->IsFlashing());
    EXPECT_NE(Filter(3)->userPointer, nullptr);
    Filter(3)->Click(false);
    EXPECT_TRUE(Checked(Filter(3)));
    EXPECT_EQ(Store().mask, all);
    EXPECT_EQ(Filter(3)->userPointer, nullptr);
    EXPECT_EQ(Shown().back(), "Bob> hidden");
}

TEST_F(HudChatInGame, ServerLinesShowLiterallyAndCutOnesShowNothing)
{
    Say("%s%n%x and \x01\x07 bells");
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "Bob> %s%n%x and \x01\x07 bells");

    ChatLineMessage message;
    message.senderId = kBob;
    message.line.channel = 2;
    message.line.text = "a whole line";
    netkit::BitStream whole;
    message.Write(whole);
    const std::vector<uint8_t> bytes(whole.GetData(), whole.GetData() + whole.GetNumberOfBytesUsed());
    const std::vector<std::string> before = Shown();
    const size_t logged = client().interface.chatHistory.GetLines(2).size();
    for (size_t length = 1; length < bytes.size(); ++length)
        SendBytes(game::testing::MessageBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(client().interface.chatHistory.GetLines(2).size(), logged);

    // Still usable afterwards.
    Send(message);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown().back(), "Bob> a whole line");
    Type("still here");
    ExpectLine(NextLine(), "still here", 2);
}

TEST_F(HudChatInGame, TheHistoryViewerFollowsTheChannelAndDeletesCopiesKeepsAndQuotesTheChosenRow)
{
    DialogButton* openHistory = Button({"Chat", "OpenHistory"});
    ASSERT_NE(openHistory, nullptr);
    openHistory->Click(false);
    ASSERT_TRUE(dialogs().IsOpen("HistoryChat"));
    EXPECT_TRUE(Checked(openHistory));
    const DlgWrk::MenuDataHistoryChatMain& viewer = *DlgWrk::MenuDataHistoryChatMainInstance;
    EXPECT_EQ(viewer.shownChannel, 2);
    EXPECT_TRUE(Checked(viewer.channels[2]->AsButton()));
    auto* list = static_cast<DialogList*>(viewer.messageList);
    ChatHistory& history = client().interface.chatHistory;
    const std::deque<ChatHistory::Line>& lines = history.GetLines(2);

    // Lines of the shown channel come in as rows whose value is their
    // position; another channel's do not.
    Say("hello from Bob");
    Say("elsewhere", 3);
    Say("second line");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(list->GetRowCount(), static_cast<int32_t>(lines.size()));
    ASSERT_GE(list->GetRowCount(), 2);
    const auto rowOf = [&](const std::string& words) {
        for (int32_t row = 0; row < list->GetRowCount(); ++row) {
            if (StripTextMarkup(list->GetRowText(row)).ends_with(words))
                return row;
        }
        return -1;
    };
    const int32_t hello = rowOf("Bob> hello from Bob");
    ASSERT_GE(hello, 0);
    EXPECT_EQ(list->rows[static_cast<size_t>(hello)].value, hello);
    EXPECT_EQ(rowOf("elsewhere"), -1);
    const auto choose = [&](int32_t row) {
        list->ClearSelection();
        list->GetRowButton(row)->Click(false);
        ASSERT_EQ(list->GetSelected(), row);
    };

    // Ctrl+C copies the chosen row without markup, nothing without a choice.
    engine::SetClipboardString("before");
    list->ClearSelection();
    dialogs().OnKey(kEventKeyDown, kChatKeyCtrl);
    dialogs().OnKey(kEventKeyDown, kKeyC);
    dialogs().OnKey(kEventKeyUp, kKeyC);
    ASSERT_NE(engine::GetClipboardString(), nullptr);
    EXPECT_STREQ(engine::GetClipboardString(), "before");
    choose(hello);
    dialogs().OnKey(kEventKeyDown, kKeyC);
    dialogs().OnKey(kEventKeyUp, kKeyC);
    dialogs().OnKey(kEventKeyUp, kChatKeyCtrl);
    const std::string copied = engine::GetClipboardString() ? engine::GetClipboardString() : "";
    EXPECT_TRUE(copied.ends_with("  Bob> hello from Bob")) << copied;
    EXPECT_EQ(copied, StripTextMarkup(list->GetRowText(hello)));

    // Quote: the whole row in double quotes into the chat input.
    Input()->ClearText();
    ItemOf("HistoryChat", {"Quote"})->AsButton()->Click(false);
    EXPECT_EQ(Input()->GetText(), "\"" + copied + "\"");

    // Keep: the line goes to channel 0 as it is.
    const size_t kept = history.GetLines(0).size();
    choose(hello);
    ItemOf("HistoryChat", {"SelectedWorks"})->AsButton()->Click(false);
    ASSERT_EQ(history.GetLines(0).size(), kept + 1);
    EXPECT_EQ(history.GetLines(0).back().text, lines[static_cast<size_t>(hello)].text);

    // Delete removes exactly that line; the rows follow.
    const size_t before = lines.size();
    choose(hello);
    ItemOf("HistoryChat", {"Delete"})->AsButton()->Click(false);
    EXPECT_EQ(lines.size(), before - 1);
    EXPECT_EQ(rowOf("Bob> hello from Bob"), -1);
    EXPECT_GE(rowOf("Bob> second line"), 0);
    EXPECT_EQ(list->GetRowCount(), static_cast<int32_t>(lines.size()));
    // Nothing chosen: nothing goes.
    list->ClearSelection();
    ItemOf("HistoryChat", {"Delete"})->AsButton()->Click(false);
    EXPECT_EQ(lines.size(), before - 1);

    // Another channel's button shows that channel; Clear empties it.
    viewer.channels[3]->AsButton()->Click(false);
    EXPECT_EQ(viewer.shownChannel, 3);
    EXPECT_FALSE(Checked(viewer.channels[2]->AsButton()));
    EXPECT_GE(rowOf("Bob> elsewhere"), 0);
    ItemOf("HistoryChat", {"Clear"})->AsButton()->Click(false);
    EXPECT_TRUE(history.GetLines(3).empty());
    EXPECT_EQ(list->GetRowCount(), 0);

    // The HUD's button closes it again.
    openHistory->Click(false);
    EXPECT_FALSE(dialogs().IsOpen("HistoryChat"));
    EXPECT_FALSE(Checked(openHistory));
}

// A full channel drops its oldest line with every new one: the rows follow,
// so that a row still names its own line.
TEST_F(HudChatInGame, RowsOfAFullChannelStillNameTheirLines)
{
    ChatHistory& history = client().interface.chatHistory;
    const std::deque<ChatHistory::Line>& lines = history.GetLines(2);
    while (lines.size() < ChatHistory::kLineLimit)
        history.AddLine("old " + std::to_string(lines.size()), 2);
    ASSERT_TRUE(dialogs().OpenDialog("HistoryChat"));
    const DlgWrk::MenuDataHistoryChatMain& viewer = *DlgWrk::MenuDataHistoryChatMainInstance;
    auto* list = static_cast<DialogList*>(viewer.messageList);
    ASSERT_EQ(list->GetRowCount(), static_cast<int32_t>(ChatHistory::kLineLimit));

    Say("newest");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(lines.size(), ChatHistory::kLineLimit);
    ASSERT_EQ(list->GetRowCount(), static_cast<int32_t>(lines.size()));
    for (int32_t row = 0; row < list->GetRowCount(); ++row) {
        ASSERT_EQ(list->rows[static_cast<size_t>(row)].value, row);
        ASSERT_EQ(list->GetRowText(row), lines[static_cast<size_t>(row)].text) << row;
    }
    const int32_t last = list->GetRowCount() - 1;
    list->GetRowButton(last)->Click(false);
    ASSERT_EQ(list->GetSelected(), last);
    ItemOf("HistoryChat", {"Delete"})->AsButton()->Click(false);
    EXPECT_EQ(lines.size(), ChatHistory::kLineLimit - 1);
    EXPECT_TRUE(StripTextMarkup(lines.back().text).ends_with("old 998")) << lines.back().text;
}

TEST_F(HudChatInGame, ALongPressOnTheSpeakersNameOffersItsCommandsAndOneStartsAWhisper)
{
    Say("hello");
    ASSERT_TRUE(Settle());
    DialogItem* display = ItemOf("Game", {"Chat", "ChatDisplay"});
    ASSERT_NE(display, nullptr);
    DialogText* text = display->AsText();
    // The last run named "Bob": the speaker of the new line.
    int32_t speaker = -1;
    for (size_t i = 0; i < text->GetRuns().GetRunCount(); ++i) {
        if (text->GetRuns().GetRunText(i) == "Bob")
            speaker = static_cast<int32_t>(i);
    }
    ASSERT_GE(speaker, 0);
    // A point of the window on that name.
    const DialogRect& rect = display->GetScreenRect();
    int32_t pointX = -1;
    int32_t pointY = -1;
    for (auto y = static_cast<int32_t>(rect.y); y < static_cast<int32_t>(rect.y + rect.h) && pointX < 0; ++y) {
        for (auto x = static_cast<int32_t>(rect.x); x < static_cast<int32_t>(rect.x + rect.w); ++x) {
            if (text->HitTestRuns(engine::Vec2(static_cast<float>(x), static_cast<float>(y))) == speaker) {
                pointX = x;
                pointY = y;
                break;
            }
        }
    }
    ASSERT_GE(pointX, 0);

    // A short press opens nothing; one held past the long press does.
    constexpr int32_t kLeftButton = 0;
    dialogs().OnMouseMove(pointX, pointY);
    dialogs().OnMouseButton(kLeftButton, true);
    Frame();
    dialogs().OnMouseButton(kLeftButton, false);
    Frames(12);
    EXPECT_FALSE(dialogs().IsOpen("ChatOption"));
    dialogs().OnMouseButton(kLeftButton, true);
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ChatOption"); }));

    // The speaker's three commands, the menu centred on the pointer.
    DialogItem* root = Root("ChatOption");
    ASSERT_NE(root, nullptr);
    DialogItem* menu = FindDescendant(*root, "DynamicMenu");
    ASSERT_NE(menu, nullptr);
    std::vector<DialogItem*> buttons;
    dialogs().GetChildren(menu->id, buttons);
    ASSERT_EQ(buttons.size(), 3u);
    const DialogRect& area = menu->GetScreenRect();
    EXPECT_TRUE(area.x <= static_cast<float>(pointX) && static_cast<float>(pointX) <= area.x + area.w);
    DialogButton* whisper = nullptr;
    for (DialogItem* button : buttons) {
        if (button->AsButton() && button->AsButton()->command.find("command_chat chat_private_message") != std::string::npos)
            whisper = button->AsButton();
    }
    ASSERT_NE(whisper, nullptr);

    // Still held, the pointer goes to the private message and lets go: the
    // menu closes and a whisper to Bob starts in the input.
    const DialogRect& at = whisper->GetScreenRect();
    dialogs().OnMouseMove(static_cast<int32_t>(at.x + at.w / 2.0f), static_cast<int32_t>(at.y + at.h / 2.0f));
    dialogs().OnMouseButton(kLeftButton, false);
    // The main loop's step that runs the commands of the buttons.
    ExecuteCommandBuffer();
    Frames(2);
    EXPECT_FALSE(dialogs().IsOpen("ChatOption"));
    EXPECT_EQ(Input()->GetText(), "/w Bob ");
    EXPECT_EQ(dialogs().focusedId, Input()->id);
}

// A long line of the server's chat wraps inside the display, every letter
// of it drawn: a line of words at its separators, an unbroken one between
// letters. The display lies inside the chat's panel (the fit test looks at
// its frame).
TEST_F(HudChatInGame, ALongLineWrapsWithEveryLetterInsideTheDisplay)
{
    DialogItem* item = ItemOf("Game", {"Chat", "ChatDisplay"});
    ASSERT_NE(item, nullptr);
    DialogText* display = item->AsText();
    ASSERT_NE(display, nullptr);
    const DialogRect rect = display->GetScreenRect();
    auto* node = new OneItemNode;
    node->autorelease();
    for (const bool words : {true, false}) {
        SCOPED_TRACE(words ? "words" : "unbroken");
        const std::string line = LongChatLine(words);
        Say(line);
        ASSERT_TRUE(Settle());
        Frame();
        // Every letter is in a run, in order: the wrapping only broke lines.
        std::string shown;
        for (size_t run = 0; run < display->GetRuns().GetRunCount(); ++run)
            shown += display->GetRuns().GetRunText(run);
        EXPECT_NE(shown.find("Bob> " + line), std::string::npos) << shown;
        EXPECT_GE(display->GetRuns().GetRunCount(), 3u);

        // Drawn without the display's clip, no letter leaves it (one pixel
        // of rounding allowed).
        node->runs = display;
        const DrawnBox glyphs = DrawAlone(*node, words ? "chat-long-line.png" : "chat-unbroken-line.png");
        node->runs = nullptr;
        ASSERT_FALSE(glyphs.Empty());
        EXPECT_GE(glyphs.left, static_cast<int>(rect.x) - 1);
        EXPECT_LE(glyphs.right, static_cast<int>(rect.x + rect.w) + 1);
        EXPECT_GE(glyphs.top, static_cast<int>(rect.y) - 1);
        EXPECT_LE(glyphs.bottom, static_cast<int>(rect.y + rect.h) + 1);
    }
}

// A line as long as the chat input takes stays one line inside the input,
// its letters whole in height, scrolled so that the cursor stays in sight:
// at the end after typing, at the start after Home.
TEST_F(HudChatInGame, ALongTypedLineStaysOnOneLineInsideTheInputAndScrollsToTheCursor)
{
    DialogTextField* field = Input();
    engine::TextFieldTTF* input = field->GetInput();
    const DialogRect rect = field->GetScreenRect();
    FocusHudChatInput();
    ASSERT_EQ(dialogs().focusedId, field->id);
    // The input takes one character less than its bound.
    std::string typed;
    for (int i = 0; i < field->maxLength - 1; ++i)
        typed += static_cast<char>('a' + i % 26);
    input->insertText(typed.c_str(), typed.size());
    ASSERT_EQ(field->GetText(), typed);
    Frame();

    auto* node = new OneItemNode;
    node->autorelease();
    const auto cursorX = [&] {
        engine::Sprite* cursor = input->getLetter(input->getCursorPosition() + 1);
        return cursor ? input->getPosition().x + cursor->getPosition().x : -1.0f;
    };
    for (const bool home : {false, true}) {
        SCOPED_TRACE(home ? "after Home" : "after typing");
        if (home)
            input->controlKey(KeyCode::KEY_HOME);
        node->item = field;
        DrawAlone(*node, home ? "chat-input-home.png" : "chat-input-typed.png");
        node->item = nullptr;
        EXPECT_EQ(input->getStringNumLines(), 1);
        const float at = cursorX();
        EXPECT_GE(at, rect.x);
        EXPECT_LE(at, rect.x + rect.w);
        // Unclipped, the letters run past the field's sides but stay
        // between its top and bottom.
        node->input = input;
        const DrawnBox glyphs = DrawAlone(*node);
        node->input = nullptr;
        ASSERT_FALSE(glyphs.Empty());
        EXPECT_GE(glyphs.top, static_cast<int>(rect.y));
        EXPECT_LE(glyphs.bottom, static_cast<int>(rect.y + rect.h));
        EXPECT_GT(glyphs.right - glyphs.left, static_cast<int>(rect.w));
        if (home)
            EXPECT_EQ(field->GetScroll(), 0.0f);
        else
            EXPECT_GT(field->GetScroll(), 0.0f);
    }
}

// A word longer than a row of the chat history breaks between letters, as
// the chat display breaks it: every letter of it drawn, none past the sides
// of its row.
TEST_F(HudChatInGame, TheHistoryBreaksALongWordInsideItsRow)
{
    // The chat's colours, as the start menu reads them.
    ASSERT_TRUE(client().renderSettings.Load());
    Button({"Chat", "OpenHistory"})->Click(false);
    ASSERT_TRUE(dialogs().IsOpen("HistoryChat"));
    auto* list = static_cast<DialogList*>(DlgWrk::MenuDataHistoryChatMainInstance->messageList);
    const std::string word = LongChatLine(false);
    Say(word);
    ASSERT_TRUE(Settle());
    Frame();
    ASSERT_GT(list->GetRowCount(), 0);
    DialogButton* row = list->GetRowButton(list->GetRowCount() - 1);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(StripTextMarkup(row->GetSourceText()).ends_with(word)) << row->GetSourceText();
    std::string shown;
    for (size_t run = 0; run < row->GetRuns().GetRunCount(); ++run)
        shown += row->GetRuns().GetRunText(run);
    EXPECT_NE(shown.find(word), std::string::npos) << shown;

    auto* node = new OneItemNode;
    node->autorelease();
    node->runs = row;
    const DrawnBox glyphs = DrawAlone(*node);
    node->runs = nullptr;
    const DialogRect rect = row->GetScreenRect();
    ASSERT_FALSE(glyphs.Empty());
    EXPECT_GE(glyphs.left, static_cast<int>(rect.x) - 1);
    EXPECT_LE(glyphs.right, static_cast<int>(rect.x + rect.w) + 1);
    EXPECT_GE(glyphs.top, static_cast<int>(rect.y) - 1);
    EXPECT_LE(glyphs.bottom, static_cast<int>(rect.y + rect.h) + 1);
    node->dialogs = &dialogs();
    DrawAlone(*node, "history-long-word.png");
    node->dialogs = nullptr;
}

// A line that wraps in the chat display keeps its channel's colour on every
// line the display keeps of it, also once its first line, which holds the
// colour's escape, has scrolled out at the top.
TEST_F(HudChatInGame, AWrappedLineKeepsItsColourOnEveryLineTheDisplayKeeps)
{
    // The chat's colours, as the start menu reads them.
    ASSERT_TRUE(client().renderSettings.Load());
    constexpr uint8_t kClan = 3;
    const SettingsColor& argb = client().renderSettings.chatChannels[kClan - 1].color;
    const auto byte = [](float value) { return static_cast<uint8_t>(value * 255.0f); };
    const engine::Color4B clan(byte(argb[1]), byte(argb[2]), byte(argb[3]), 255);
    DialogText* display = ItemOf("Game", {"Chat", "ChatDisplay"})->AsText();
    ASSERT_NE(display, nullptr);
    const engine::Color4F& base = display->GetTextColor();
    const engine::Color4B plain(byte(base.r), byte(base.g), byte(base.b), 255);
    ASSERT_NE(clan, plain);

    const std::string line = LongChatLine(true);
    Say(line, kClan);
    ASSERT_TRUE(Settle());
    // Short lines after it until its first line has gone.
    for (int said = 0; said < 12 && StripTextMarkup(display->GetSourceText()).find("Bob> Who") != std::string::npos;
         ++said) {
        Say("ok " + std::to_string(said), kClan);
        ASSERT_TRUE(Settle());
    }
    // The lines the display keeps of it, the first one gone.
    size_t kept = 0;
    const std::vector<std::string> lines = Shown();
    for (const std::string& shownLine : lines) {
        if (shownLine.starts_with("Bob> "))
            break;
        ++kept;
    }
    ASSERT_GE(kept, 2u) << ::testing::PrintToString(lines);
    ASSERT_NE(line.find(lines.front()), std::string::npos) << lines.front();

    // Each of its runs in the channel's colour, and drawn so.
    const float step = static_cast<float>(display->size) * dialogs().GetScale();
    for (size_t run = 0; run < display->GetRuns().GetRunCount(); ++run) {
        if (display->GetRuns().GetRunOffset(run).y < static_cast<float>(kept) * step) {
            EXPECT_EQ(display->GetRuns().GetRunLabel(run)->getTextColor(), clan) << display->GetRuns().GetRunText(run);
        }
    }
    auto* node = new OneItemNode;
    node->autorelease();
    node->runs = display;
    DrawAlone(*node);
    node->runs = nullptr;
    const DialogRect rect = display->GetScreenRect();
    const float top = dialogs().UiToScreen(display->GetOrigin().x, display->GetOrigin().y, 0, 0).y;
    for (size_t k = 0; k < kept; ++k) {
        int inColour = 0;
        int inPlain = 0;
        for (int y = static_cast<int>(top + static_cast<float>(k) * step);
             y < static_cast<int>(top + static_cast<float>(k + 1) * step); ++y) {
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
                inColour += DrawnIn(x, y, clan) ? 1 : 0;
                inPlain += DrawnIn(x, y, plain) ? 1 : 0;
            }
        }
        EXPECT_GT(inColour, 20) << "line " << k;
        EXPECT_EQ(inPlain, 0) << "line " << k;
    }
    node->dialogs = &dialogs();
    DrawAlone(*node, "chat-wrapped-scrolled.png");
    node->dialogs = nullptr;
}
