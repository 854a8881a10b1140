/*
 * Drives console words through TokenizeCommand and ExecuteConsoleCommand, and through the command
 * buffer for the online cases. The tests check which dialogs open, which game commands run from
 * which table, what reaches a loopback server, and what a destroyed game leaves behind. The
 * execute helper tokenizes first because ExecuteConsoleCommand reads the words the last tokenizing
 * left. Recording doubles stand in for the browser and for game commands, and note what reached
 * them in vectors the tests clear or inspect. The online tests call connect() before sending
 * anything, and the destroy test holds each worker queue behind a gate before the command runs.
 */
#include "game/client/ConsoleCommands.h"

#include "game/base/BitStreamStrings.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/CommandGameRegistry.h"
#include "game/world/WorldManager.h"
#include "tests/game/client/LoopbackClient.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/platform/Application.h"
#include "netkit/MessageIdentifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

using game::testing::MadeClientFixture;
using game::testing::LoopbackClient;

namespace {

class ConsoleCommands : public MadeClientFixture {
protected:
    // Returns ExecuteConsoleCommand's answer, which is false for an unknown first word and also
    // false from open_url, even though open_url still acts.
    bool execute(const char* command)
    {
        TokenizeCommand(command);
        return ExecuteConsoleCommand();
    }
    DialogManager& dialogs() { return client().dialogManager; }
};

// Opens no browser: remembers what it was asked to open.
class UrlRecordingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Records the URL instead of opening it and reports success, so the test can compare the exact
    // text the command passed.
    bool openURL(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

} // namespace

TEST_F(ConsoleCommands, MenuWordsOpenCloseAndToggleDialogs)
{
    EXPECT_TRUE(execute("create_menu Options"));
    ASSERT_TRUE(dialogs().IsOpen("Options"));
    // An open dialog stays as it is.
    DialogItem* root = dialogs().GetDialogInfo("Options")->openRoot;
    // Asking again for a dialog that is already open must keep its root object, not build a new
    // one.
    EXPECT_TRUE(execute("create_menu Options"));
    EXPECT_EQ(dialogs().GetDialogInfo("Options")->openRoot, root);

    // cd_menu toggles: the first call closes the open dialog and the second opens it again.
    EXPECT_TRUE(execute("cd_menu Options"));
    EXPECT_FALSE(dialogs().IsOpen("Options"));
    EXPECT_TRUE(execute("cd_menu Options"));
    EXPECT_TRUE(dialogs().IsOpen("Options"));
    EXPECT_TRUE(execute("delete_menu Options"));
    EXPECT_FALSE(dialogs().IsOpen("Options"));
    // Without a name, the dialog of the empty name, which no group declares.
    EXPECT_TRUE(execute("delete_menu"));
    // An unknown name is still a known word, so the answer is true while nothing opens.
    EXPECT_TRUE(execute("create_menu Unknown"));
    EXPECT_FALSE(dialogs().IsOpen("Unknown"));

    execute("create_menu Options");
    execute("create_menu StartMenu");
    EXPECT_TRUE(execute("delete_all_menu"));
    EXPECT_FALSE(dialogs().IsOpen("Options") || dialogs().IsOpen("StartMenu"));
}

namespace {

// The name and numeric type of each NotedCommand that ran, in order; cleared before the commands
// are issued.
std::vector<std::pair<std::string, int>> g_ranCommands;

// A command that notes its name and type when it runs.
class NotedCommand : public CommandGame {
public:
    NotedCommand(int32_t type, const char* name)
        : CommandGame(type, name)
    {
    }
    void Execute() override { g_ranCommands.emplace_back(GetName(), GetType()); }
};

} // namespace

TEST_F(ConsoleCommands, GameCommandsAndMarksGoToTheirTables)
{
    CommandGameRegistry* registry = CommandGameRegistry::GetInstance();
    registry->Register(std::make_unique<NotedCommand>(CommandGame::kTypeUnit, "noted_unit"));
    registry->Register(std::make_unique<NotedCommand>(CommandGame::kTypeChatLine, "noted_line"));
    g_ranCommands.clear();
    EXPECT_TRUE(execute("command_game noted_unit"));
    EXPECT_TRUE(execute("command_chat noted_line"));
    // A unit-type command named through command_chat does not run, which is why only two entries
    // are recorded.
    EXPECT_TRUE(execute("command_chat noted_unit"));
    // The types compare as 1 for kTypeUnit and 2 for kTypeChatLine.
    EXPECT_EQ(g_ranCommands, (std::vector<std::pair<std::string, int>>{{"noted_unit", 1}, {"noted_line", 2}}));

    // Marks need the player's robot, which there is not.
    EXPECT_TRUE(execute("addmark  City 100 200 Home"));
}

TEST_F(ConsoleCommands, OpenUrlOpensTheRestAndQuitsButAnswersFalse)
{
    UrlRecordingApplication application;
    // The whole rest of the line, inner space included, becomes the URL, and the answer is false
    // even though the URL was opened.
    EXPECT_FALSE(execute("open_url https://example.org/page?a=1 b"));
    EXPECT_EQ(application.urls, (std::vector<std::string>{"https://example.org/page?a=1 b"}));
}

TEST_F(ConsoleCommands, WordsCompareExactly)
{
    const struct {
        const char* command;
        bool known;
    } cases[] = {
        {"Create_menu Options", false},
        {"create_menux Options", false},
        {"say hello", false},
        {"\"create_menu\" Options", true},
    };
    // Checking before each case that Options is still closed proves the three wrong spellings
    // opened nothing; only the quoted word opens it, because the tokenizer strips its quotes.
    for (const auto& c : cases) {
        EXPECT_FALSE(dialogs().IsOpen("Options")) << c.command;
        EXPECT_EQ(execute(c.command), c.known) << c.command;
    }
    EXPECT_TRUE(dialogs().IsOpen("Options"));
}

using ConsoleCommandsOnline = LoopbackClient;

TEST_F(ConsoleCommandsOnline, ChatCmdSendsItsFirstArgumentOnChannel2OnlyInGame)
{
    ASSERT_TRUE(connect());
    AddCommandText("chat_cmd \"before the game\";");
    ExecuteCommandBuffer();
    // chat_cmd sends only once connectionState is 4: the line queued before is not sent, and the
    // word after the quoted argument is ignored.
    client().connectionState = 4;
    AddCommandText("chat_cmd \"/who all\" ignored;");
    ExecuteCommandBuffer();

    GameTestServer::Message message;
    ASSERT_TRUE(server.WaitForMessage(203, &message));
    // The body is read back in order: the id byte, the text, a compressed channel and a bool that
    // must be false.
    netkit::BitStream stream = message.Stream();
    uint8_t id = 0;
    ASSERT_TRUE(stream.ReadBits(&id, 8));
    std::string text;
    ASSERT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "/who all");
    uint8_t channel = 0;
    ASSERT_TRUE(stream.ReadCompressed(channel));
    EXPECT_EQ(channel, 2);
    bool unit = true;
    ASSERT_TRUE(stream.Read(unit));
    EXPECT_FALSE(unit);
    // Reliable and in order: the line sent before the game would be first.
    EXPECT_EQ(server.MessagesWithId(203).size(), 1u);
}

TEST_F(ConsoleCommandsOnline, DestroyGameDisconnectsUnloadsTheWorldsAndEmptiesTheTaskQueues)
{
    ASSERT_TRUE(connect());
    // The sample nations and world resources; a sample effect fails without
    // the toolkit and stays failed until the handles are reset.
    copySamples({"worlds/Nations.xml", "worlds/Resources.xml"});
    ASSERT_TRUE(client().resourceRegistry.Load());
    ResourceList& effects = client().resourceRegistry.GetEffects();
    // Loading the first effect fails and leaves its handle at -1; after destroy_game it reads 0,
    // so the effect can load again.
    EXPECT_FALSE(effects.Load(1));
    ASSERT_EQ(effects.GetEntries()[0].handle, -1);
    client().interface.viewMode = 1;
    client().worldManager.LoadWorld("Valley");
    Nation* nation = GetNation(1);
    ASSERT_NE(nation, nullptr);
    ASSERT_NE(nation->GetImage(), nullptr);
    // Marked, to tell the list made again from this one.
    nation->GetImage()->framePeriod = 1;

    // Each queue's worker held by a gate, with a task waiting behind it.
    engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> started{0};
    std::atomic<int> waitingTasksRun{0};
    const engine::AsyncTaskPool::TaskType queues[] = {engine::AsyncTaskPool::TASK_IO,
                                                      engine::AsyncTaskPool::TASK_NETWORK,
                                                      engine::AsyncTaskPool::TASK_OTHER};
    // One shared gate blocks the first task of each of the three queues. Once started reaches 3,
    // every worker is held, so the second task of each queue is still waiting when destroy_game
    // runs.
    for (auto queue : queues) {
        pool->enqueueTask(queue, nullptr, nullptr, [&started, opened] {
            ++started;
            opened.wait();
        });
        pool->enqueueTask(queue, nullptr, nullptr, [&waitingTasksRun] { ++waitingTasksRun; });
    }
    ASSERT_TRUE(engine::testing::waitFor([&] { return started == 3; }, [] { std::this_thread::yield(); }));

    AddCommandText("destroy_game");
    ExecuteCommandBuffer();
    gate.set_value();

    // Tasks queued afterwards still run, behind the gates.
    std::atomic<int> laterTasksRun{0};
    for (auto queue : queues)
        pool->enqueueTask(queue, nullptr, nullptr, [&laterTasksRun] { ++laterTasksRun; });
    ASSERT_TRUE(engine::testing::waitFor([&] { return laterTasksRun == 3; }, [] { std::this_thread::yield(); }));
    // waitingTasksRun staying 0 while the later tasks ran shows the tasks queued before
    // destroy_game were discarded, not merely delayed.
    EXPECT_EQ(waitingTasksRun, 0);

    EXPECT_EQ(client().peer, nullptr);
    EXPECT_EQ(client().connectionState, 0);
    EXPECT_EQ(client().interface.viewMode, 0);
    EXPECT_EQ(client().worldManager.GetCurrentWorld(), nullptr);
    // The nations stay, their pictures are made again on demand.
    ASSERT_EQ(GetNation(1), nation);
    ASSERT_NE(nation->GetImage(), nullptr);
    // A framePeriod back at the default rather than 1 shows the image list was made anew, while
    // the Nation object kept its address.
    EXPECT_EQ(nation->GetImage()->framePeriod, ImageList::kDefaultFramePeriod);
    // What loads on demand loads again.
    EXPECT_EQ(effects.GetEntries()[0].handle, 0);
    EXPECT_TRUE(server.WaitForMessage(netkit::ID_DISCONNECTION_NOTIFICATION));
}
