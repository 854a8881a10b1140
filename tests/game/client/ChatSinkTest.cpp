/*
 * Tests of the client's chat sink. RenderSettings::FormatChatMessage turns a ChatMessage into
 * colour markup. interface.AddChatMessage stores each line in chatStore, logs it in the
 * chatHistory opened for account "42", and may raise a tray notification. SetUp fixes the colours,
 * writable path, clock and tray hooks, and creates two robots. TearDown waits for notification
 * threads before removing the hooks, so no thread reaches the notifier after the fixture's mutex
 * and vector are gone.
 */
#include "game/base/LocalDateTime.h"
#include "game/client/TrayNotification.h"
#include "game/model/Robot.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/ChatStore.h"
#include "game/render3d/RenderSettings.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::testing::readFile;
using engine::testing::TempDir;
using engine::testing::waitFor;
using game::testing::ServerUpdateTest;

namespace {

LocalDateTime Noon()
{
    // A fixed clock keeps every log prefix at 12:00:00.
    return {2026, 3, 14, 12, 0, 0};
}

// The client's chat sink on the sample world: the chat settings' colours
// are set by the test, the logs go to a folder of its own, the clock stands
// at noon and no window is minimised unless the test says so.
class ChatSink : public ServerUpdateTest {
protected:
    void SetUp() override
    {
        ServerUpdateTest::SetUp();
        engine::FileUtils::getInstance()->setWritablePath(data.path());
        SetLocalDateTimeSource(Noon);
        RenderSettings& settings = client->renderSettings;
        // Traced from the cases: the last three components become red, green and blue times 255.
        // So {1, 0, 1, 0} gives \c<0 255 0>, and the separator's 0.5 gives 128.
        settings.chatNameColors = {{"My", {1, 0, 1, 0}}, {"Common", {1, 1, 1, 1}}, {"Party", {1, 0, 0, 1}}};
        settings.chatSeparatorColor = {1, 0.5f, 0.5f, 0.5f};
        for (size_t i = 0; i < settings.chatChannels.size(); ++i)
            settings.chatChannels[i].color = {1, static_cast<float>(i + 1) / 255.0f, 0, 0};
        TrayNotificationHooks hooks;
        // The notifier runs on notification threads, so the flag is atomic and the list of notices
        // is guarded by the mutex.
        hooks.isIconified = [this] { return iconified.load(); };
        hooks.restoreWindow = [] {};
        hooks.notifier = [this](const std::string& title, const std::string& text, int) {
            std::lock_guard<std::mutex> lock(mutex);
            notices.push_back(title + "|" + text);
            return std::string();
        };
        SetTrayNotificationHooks(hooks);
        robot = CreatePlayerRobot(7, 10, 10);
        ASSERT_NE(robot, nullptr);
        robot->SetName("Ace");
        other = CreateRobot(8, 12, 12);
        ASSERT_NE(other, nullptr);
        other->SetName("Bob");
        // The account "42" decides the log folder checked on disconnect, Data/42.
        client->interface.chatHistory.Open("42", "Ace");
    }
    void TearDown() override
    {
        WaitForNotices();
        SetTrayNotificationHooks({});
        SetLocalDateTimeSource(nullptr);
        ServerUpdateTest::TearDown();
        engine::FileUtils::getInstance()->setWritablePath("");
    }

    // The notification threads end by themselves once the notifier returns.
    void WaitForNotices()
    {
        // The wait polls, yielding between checks, until TrayNotificationsShowing reports no
        // thread left.
        EXPECT_TRUE(waitFor([] { return TrayNotificationsShowing() == 0; }, [] { std::this_thread::yield(); }));
    }
    std::vector<std::string> Notices()
    {
        WaitForNotices();
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }
    static ChatMessage Line(uint8_t channel, const Entity* sender, const std::string& text)
    {
        ChatMessage message(ChatMessage::kLine, channel, sender ? sender->GetHandle() : 0);
        message.text = text;
        return message;
    }
    static ChatMessage Private(const Entity* sender, int32_t received, const std::string& partner,
                               const std::string& text)
    {
        ChatMessage message(ChatMessage::kPrivate, 4, sender ? sender->GetHandle() : 0);
        message.privateFlag = received;
        message.privatePartner = partner;
        message.privateText = text;
        return message;
    }
    std::string Format(const ChatMessage& message)
    {
        // Starting from "old" shows that the formatter replaces the line rather than appending to
        // it.
        std::string line = "old";
        client->renderSettings.FormatChatMessage(message, line);
        return line;
    }
    const std::deque<ChatHistory::Line>& Log(int32_t channel) { return client->interface.chatHistory.GetLines(channel); }

    TempDir data;
    TempDir runtime;
    // runtime is declared before this member, so its folder exists when the variable is set.
    // Declaration order also unsets the variable before the folder is removed.
    engine::testing::ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    std::atomic<bool> iconified{false};
    std::mutex mutex;
    std::vector<std::string> notices;
    Entity* robot = nullptr;
    Entity* other = nullptr;
};

} // namespace

TEST_F(ChatSink, LinesReadNameSeparatorAndTextEachInItsColour)
{
    Localise({{"chat_my_receive_message", "from %s"}, {"chat_my_send_message", "to %s"}});
    // A robot outside the party gets the Common colour, white. After SetParty(true) it gets Party,
    // which is \c<0 0 255>.
    static_cast<Robot*>(other)->SetParty(false);
    struct Case {
        ChatMessage message;
        std::string line;
    };
    const Case cases[] = {
        // The player's own robot, another, and no sender.
        {Line(1, robot, "hi"), "\\c<0 255 0>Ace\\b\\c<128 128 128>> \\b\\c<1 0 0>hi\\b"},
        {Line(3, other, "yo"), "\\c<255 255 255>Bob\\b\\c<128 128 128>> \\b\\c<3 0 0>yo\\b"},
        {Line(9, nullptr, "note"), "\\c<128 128 128>> \\b\\c<9 0 0>note\\b"},
        // A missing "Names" key is black; names and partners are no formats.
        {Private(other, 1, "%s%n", "psst"), "\\c<0 0 0>from %s%n\\b\\c<128 128 128>> \\b\\c<4 0 0>psst\\b"},
        {Private(other, 0, "Bob", "ok"), "\\c<0 0 0>to Bob\\b\\c<128 128 128>> \\b\\c<4 0 0>ok\\b"},
        // Without a sender a private message and any other kind have neither
        // prefix nor body; a channel outside 1..11 has no colour.
        {Private(nullptr, 1, "Bob", "lost"), "\\c<128 128 128>> \\b\\c<4 0 0>\\b"},
        {ChatMessage(ChatMessage::kSystem, 2, robot->GetHandle()), "\\c<128 128 128>> \\b\\c<2 0 0>\\b"},
        {Line(0, nullptr, "zero"), "\\c<128 128 128>> \\bzero\\b"},
        {Line(12, nullptr, "twelve"), "\\c<128 128 128>> \\btwelve\\b"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Format(test.message), test.line) << test.line;

    static_cast<Robot*>(other)->SetParty(true);
    // The first 11 characters, \c<0 0 255>, are exactly the party colour tag.
    EXPECT_EQ(Format(Line(1, other, "x")).substr(0, 11), "\\c<0 0 255>");
}

TEST_F(ChatSink, EveryLineIsLoggedStoredAndOnlyHiddenChannelsAreNotShown)
{
    // The mask keeps every bit except channel 3's, so that line is stored and logged but not
    // shown.
    client->interface.chatStore.mask = ~ChatStore::ChannelBit(3);
    client->interface.AddChatMessage(Line(1, robot, "hello"));
    client->interface.AddChatMessage(Line(3, other, "hidden"));
    client->interface.PrintSystem("%d%% done", 50);

    const std::deque<ChatStore::Line>& stored = client->interface.chatStore.GetLines();
    ASSERT_EQ(stored.size(), 3u);
    // The bit is 1 << (channel - 1): channel 1 gives 1, channel 3 gives 4, and PrintSystem's
    // channel 9 gives 256. Its "%%" comes out as a single "%".
    EXPECT_EQ(stored[0].channelBit, 1u);
    EXPECT_EQ(stored[1].channelBit, 4u);
    EXPECT_EQ(stored[2].channelBit, 256u);
    EXPECT_EQ(stored[2].text, "\\c<128 128 128>> \\b\\c<9 0 0>50% done\\b");
    ASSERT_EQ(Log(1).size(), 2u);
    // Each channel's log starts with a separator entry before its first line, which is why each
    // log holds two entries.
    EXPECT_EQ(Log(1)[0].separator, 1);
    // A log line is the time, two spaces and then the stored markup.
    EXPECT_EQ(Log(1)[1].text, "12:00:00  " + stored[0].text);
    ASSERT_EQ(Log(3).size(), 2u);
    EXPECT_EQ(Log(9).back().text, "12:00:00  " + stored[2].text);
}

TEST_F(ChatSink, AChannelAbove11IsStoredButNotLogged)
{
    client->interface.AddChatMessage(Line(12, nullptr, "far"));
    client->interface.AddChatMessage(Line(255, nullptr, "farther"));
    EXPECT_EQ(client->interface.chatStore.GetLines().size(), 2u);
    // Channel 255 is stored with bit 1 << 30, and neither line reaches any of the kChannels logs.
    EXPECT_EQ(client->interface.chatStore.GetLines()[1].channelBit, 1u << 30);
    for (int32_t channel = 0; channel < ChatHistory::kChannels; ++channel)
        EXPECT_TRUE(Log(channel).empty()) << channel;
}

TEST_F(ChatSink, AReceivedPrivateMessageNotifiesOnlyWhileTheWindowIsMinimised)
{
    Localise({{"notification_chat_receive_private", "Message from %s"}});
    client->interface.AddChatMessage(Private(other, 1, "Bob", "are you there"));
    // The window is not minimised, so no notice appears, but the message is still logged and
    // stored.
    EXPECT_TRUE(Notices().empty());
    // Logged and stored all the same.
    EXPECT_EQ(Log(4).size(), 2u);
    EXPECT_EQ(client->interface.chatStore.GetLines().size(), 1u);

    iconified = true;
    // A sent message, one with an empty partner, and one on channel 5 instead of 4 raise no notice
    // even while minimised.
    client->interface.AddChatMessage(Private(other, 0, "Bob", "sent by me"));
    client->interface.AddChatMessage(Private(other, 1, "", "no partner"));
    ChatMessage elsewhere = Private(other, 1, "Bob", "other channel");
    elsewhere.channel = 5;
    client->interface.AddChatMessage(elsewhere);
    EXPECT_TRUE(Notices().empty());

    // With the setting off, even a qualifying message stays silent.
    client->settings.chatSystemNotification = false;
    client->interface.AddChatMessage(Private(other, 1, "Bob", "setting off"));
    EXPECT_TRUE(Notices().empty());

    client->settings.chatSystemNotification = true;
    client->interface.AddChatMessage(Private(other, 1, "%n%s", "now"));
    // The partner goes into the title literally, so "%n%s" is not expanded as a format.
    EXPECT_EQ(Notices(), std::vector<std::string>{"Message from %n%s|now"});
}

TEST_F(ChatSink, TheLogsOfTheOpenAccountAreWrittenOnDisconnect)
{
    client->interface.AddChatMessage(Line(0, nullptr, "plain"));
    client->Disconnect();
    // The log is written to disk only on Disconnect. Its size must equal the formatted line plus
    // five more bytes.
    EXPECT_EQ(readFile(data.path() + "Data/42/ch_0.log").size(), 1u + 4u + Format(Line(0, nullptr, "plain")).size());
}
