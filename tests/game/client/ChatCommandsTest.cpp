/*
 * Tests of the client's chat commands, run through chatCommands.Execute for the player's robot. A
 * line that names a known command returns true and shows its output as private lines on channel 9
 * from that robot. Any other line returns false, so the caller can send it as chat.
 * ChatCommandsTest builds on ServerUpdateTest with a WorkingFolder. ChatExecOnLoopback connects to
 * a test server and reads the chat requests with id 203 that the client sends. The tests cover
 * /calc, the unlock commands keyed by the robot's own name, /addmark, and /exec, which only reads
 * plain files inside the working folder.
 */
#include "game/client/ChatCommands.h"

#include "game/ui/CommandBuffer.h"
#include "game/client/ConsoleCommands.h"
#include "game/client/RequestRecords.h"
#include "game/model/Entity.h"
#include "game/world/World.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/game/client/ServerUpdateFixture.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using game::testing::LoopbackClient;

namespace {

// The player's robot "Ace" on the sample world; what the commands show.
class ChatCommandsTest : public game::testing::ServerUpdateTest {
protected:
    // The base SetUp runs first and provides the world and client. The robot's name is set because
    // the unlock commands compare their argument with it.
    void SetUp() override
    {
        ServerUpdateTest::SetUp();
        robot = CreatePlayerRobot(7, 10, 10);
        ASSERT_NE(robot, nullptr);
        robot->SetName("Ace");
    }
    bool Execute(const char* line) { return client->chatCommands.Execute(robot, line); }
    // The local lines shown since the last call.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        for (const ChatMessage& message : Chat()) {
            EXPECT_EQ(message.kind, ChatMessage::kPrivate);
            EXPECT_EQ(message.channel, 9);
            EXPECT_EQ(message.senderHandle, robot->GetHandle());
            lines.push_back(message.privateText);
        }
        // Clearing makes each call return only the lines shown since the previous call, so the
        // per-case checks do not pile up.
        Chat().clear();
        return lines;
    }
    // Marks are read live from the world's global map, so the tests compare sizes against a count
    // taken before they start.
    const std::vector<GlobalMapInfo::MapMark>& Marks() { return world->GetGlobalMap().marks; }

    game::testing::WorkingFolder folder;
    Entity* robot = nullptr;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(ChatCommandsTest, LinesThatNameACommandRunItOthersGoToTheServer)
{
    // Traced from the table: command words match in any case, and spaces are dropped when the
    // expression is echoed. Dividing by zero shows 1, "3 % 4" shows 3, and an unknown operand such
    // as x counts as 0. Lines with too few words return false with a usage line. A bare
    // /unlockgmcommand returns true and shows nothing.
    const struct {
        const char* line;
        bool done;
        Lines shown;
    } cases[] = {
        {"/CALC 2 * 3", true, {"2*3=6.000000"}},
        {"/calc 1 / 0", true, {"1/0=1.000000"}},
        {"/calc 5 + 6", true, {"5+6=11.000000"}},
        {"  /calc   7.5 -  0.25  ", true, {"7.5-0.25=7.250000"}},
        {"/calc 3 % 4", true, {"3%4=3.000000"}},
        {"/calc x + 2", true, {"x+2=2.000000"}},
        {"/calc 4", false, {"/calc 5 + 6"}},
        {"/calc", false, {"/calc 5 + 6"}},
        {"/say hello", false, {}},
        {"calc 2 * 3", false, {}},
        {"/", false, {}},
        {"", false, {}},
        {"/unlockgmcommand", true, {}},
        {"/unlockadmincommand", false, {"/unlockadmincommand password"}},
        {"/unlockadmincommand ace", false, {"/unlockadmincommand password"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Execute(c.line), c.done) << c.line;
        EXPECT_EQ(Shown(), c.shown) << c.line;
    }
    // No line above gave the robot's name, so both unlock flags stay 0.
    EXPECT_EQ(client->interface.gmUnlocked, 0);
    EXPECT_EQ(client->interface.adminUnlocked, 0);
    // A null robot or a null line is refused without any output.
    EXPECT_FALSE(client->chatCommands.Execute(nullptr, "/calc 1 + 1"));
    EXPECT_FALSE(client->chatCommands.Execute(robot, nullptr));
    EXPECT_EQ(Shown(), Lines{});
}

TEST_F(ChatCommandsTest, TheRobotsOwnNameUnlocksTheInterfacesFunctions)
{
    // A name other than the robot's returns false, shows a usage line and unlocks nothing.
    EXPECT_FALSE(Execute("/unlockgmcommand Bob"));
    EXPECT_EQ(Shown(), (Lines{"/unlockgmcommand password"}));
    EXPECT_EQ(client->interface.gmUnlocked, 0);
    EXPECT_TRUE(Execute("/unlockgmcommand Ace"));
    EXPECT_EQ(client->interface.gmUnlocked, 1);
    // The command word matches in any case, and words after the name are ignored.
    EXPECT_TRUE(Execute("/UnlockAdminCommand Ace extra"));
    EXPECT_EQ(client->interface.adminUnlocked, 1);
    // With no localization loaded, the notices show their keys as they are.
    EXPECT_EQ(Shown(), (Lines{"chat_gm_unlocked", "chat_admin_unlocked"}));

    // The notices in the player's language.
    for (const auto& [language, gm, admin] :
         {std::tuple{"ru", "Функции ГМа разблокированы", "Функции Администратора разблокированы"},
          std::tuple{"en", "GM functions unlocked", "Administrator functions unlocked"}}) {
        tinyxml2::XMLDocument texts;
        // Once a language file is loaded, the same keys show its phrases, and unlocking again
        // still returns true.
        texts.LoadFile((std::string(KORVANT_RESOURCES "ui/localization/") + language + ".xml").c_str());
        client->dialogManager.GetLocalization().Load(texts);
        EXPECT_TRUE(Execute("/unlockgmcommand Ace"));
        EXPECT_TRUE(Execute("/unlockadmincommand Ace"));
        EXPECT_EQ(Shown(), (Lines{gm, admin})) << language;
    }
}

TEST_F(ChatCommandsTest, MarksAreAddedByNameAndMovedWhenTheNameIsThere)
{
    // Traced types: City is 1, TELEPORT is 2, deposit is 3 and ruins is 4, with the type word
    // matched in any case. A second /addmark with an existing name moves that mark and changes its
    // type instead of adding one.
    const size_t before = Marks().size();
    EXPECT_TRUE(Execute("/addmark City 100 200 Home"));
    ASSERT_EQ(Marks().size(), before + 1);
    EXPECT_EQ(Marks().back().type, 1);
    EXPECT_EQ(Marks().back().name, "Home");
    EXPECT_TRUE(Execute("/addmark TELEPORT 300 -40 Home"));
    ASSERT_EQ(Marks().size(), before + 1);
    EXPECT_EQ(Marks().back().type, 2);
    EXPECT_EQ(Marks().back().x, 300);
    EXPECT_EQ(Marks().back().y, -40);

    // A mark without a name is added with an empty name.
    EXPECT_TRUE(Execute("/addmark ruins 5 6"));
    ASSERT_EQ(Marks().size(), before + 2);
    EXPECT_EQ(Marks().back().type, 4);
    EXPECT_EQ(Marks().back().name, "");
    EXPECT_EQ(Marks().back().x, 5);
    // The console word routes here for the player's robot.
    TokenizeCommand("addmark deposit 1 2   Old  mine");
    // The console form reaches the same command. The name is the rest of the line, so "Old  mine"
    // keeps its inner double space.
    EXPECT_TRUE(ExecuteConsoleCommand());
    ASSERT_EQ(Marks().size(), before + 3);
    EXPECT_EQ(Marks().back().type, 3);
    EXPECT_EQ(Marks().back().name, "Old  mine");
    EXPECT_EQ(Shown(), Lines{});

    // Too few words return false, show the usage line and add no mark.
    EXPECT_FALSE(Execute("/addmark city 5"));
    EXPECT_EQ(Shown(), (Lines{"/addmark type x y name"}));
    EXPECT_EQ(Marks().size(), before + 3);
}

TEST_F(ChatCommandsTest, ExecReadsOnlyFilesOfTheWorkingFolder)
{
    // Absolute paths and paths that climb out with "..", even through a subfolder, show only the
    // usage line. A missing file also shows "File not found" first.
    folder.write("inside.txt", "/who\n");
    const struct {
        const char* line;
        Lines shown;
    } cases[] = {
        {"/exec /etc/hostname", {"/exec <filename> [<deleteFlag> = 0]"}},
        {"/exec ../inside.txt 1", {"/exec <filename> [<deleteFlag> = 0]"}},
        {"/exec sub/../../inside.txt", {"/exec <filename> [<deleteFlag> = 0]"}},
        {"/exec", {"/exec <filename> [<deleteFlag> = 0]"}},
        {"/exec missing.txt", {"File not found", "/exec <filename> [<deleteFlag> = 0]"}},
    };
    // Refused or not, the line names a file here and is no chat.
    for (const auto& c : cases) {
        // Every /exec line returns true, so none of them is ever sent as chat.
        EXPECT_TRUE(Execute(c.line)) << c.line;
        EXPECT_EQ(Shown(), c.shown) << c.line;
    }
    // "../inside.txt 1" carried the delete flag, and the file must still exist after being
    // refused.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(folder.path() + "inside.txt"));
}

namespace {

// Shown here gathers the private text of every chat message without checking its kind or channel.
// robot is a plain Entity that is only passed to Execute.
class ChatExecOnLoopback : public LoopbackClient {
protected:
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        for (const ChatMessage& message : client().interface.chatMessages)
            lines.push_back(message.privateText);
        client().interface.chatMessages.clear();
        return lines;
    }
    Entity robot;
};

} // namespace

TEST_F(ChatExecOnLoopback, EveryLineOfTheFileGoesToTheServerOnChannel2AndTheFileIsDeleted)
{
    ASSERT_TRUE(connect());
    // The file mixes a CRLF ending, a trailing tab, an empty line, a 3000-byte line and a last
    // line with no newline.
    folder.write("script.txt", "/who\r\nhello there\t\n\n" + std::string(3000, 'x') + "\nlast");
    EXPECT_TRUE(client().chatCommands.Execute(&robot, "/exec script.txt 1"));
    // The report is framed by a header naming the file and a closing rule. "File delete" appears
    // only because the delete flag is 1.
    EXPECT_EQ(Shown(), (Lines{"----------------- script.txt --------------------", "File execute", "File delete",
                              "-------------------------------------------------------"}));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(folder.path() + "script.txt"));

    // The empty line is not sent; the long one comes in two pieces.
    ASSERT_TRUE(server.WaitForCount(203, 5));
    // The CR and the trailing tab are stripped and the empty line is dropped. The 3000-byte line
    // is split into 2047 + 953, which makes five requests.
    const std::vector<std::string> expected = {"/who", "hello there", std::string(2047, 'x'), std::string(953, 'x'),
                                               "last"};
    const std::vector<GameTestServer::Message> sent = server.MessagesWithId(203);
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        ChatRequest line;
        ASSERT_TRUE(sent[i].Read(line));
        EXPECT_EQ(line.text, expected[i]);
        // Every line of the file goes to the server on channel 2 with speaks false.
        EXPECT_EQ(line.channel, 2);
        EXPECT_FALSE(line.speaks);
    }

    // Without the delete word the file stays.
    folder.write("keep.txt", "a\nb\nc\n");
    EXPECT_TRUE(client().chatCommands.Execute(&robot, "/exec keep.txt 0"));
    EXPECT_EQ(Shown(), (Lines{"----------------- keep.txt --------------------", "File execute",
                              "-------------------------------------------------------"}));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(folder.path() + "keep.txt"));
    // keep.txt adds three more lines, so the count of 203 messages reaches 5 + 3 = 8.
    EXPECT_TRUE(server.WaitForCount(203, 8));
}

TEST_F(ChatExecOnLoopback, NoLinkIsFollowedAndNeitherAFolderNorAFifoIsReadOrDeleted)
{
    ASSERT_TRUE(connect());
    // Outside the working folder, and the checkout that `make run` links
    // its resources from.
    engine::testing::TempDir outside;
    outside.write("secret.txt", "outside line\n");
    outside.write("tree/inner.txt", "inner line\n");
    folder.write("committed/Ground.txt", "committed line\n");
    namespace fs = std::filesystem;
    // The cases are: links to a file and a folder outside, relative links whose targets lie inside
    // the working folder, an empty directory, and a FIFO.
    fs::create_symlink(outside.path() + "secret.txt", folder.path() + "out.txt");
    fs::create_symlink(outside.path() + "tree", folder.path() + "outdir");
    fs::create_directories(folder.path() + "game");
    fs::create_symlink("../committed", folder.path() + "game/worlds");
    fs::create_symlink("../committed/Ground.txt", folder.path() + "game/Ground.txt");
    fs::create_directories(folder.path() + "emptydir");
    ASSERT_EQ(mkfifo((folder.path() + "pipe").c_str(), 0600), 0);

    const char* const lines[] = {
        "/exec out.txt 1",         "/exec outdir/inner.txt 1", "/exec game/worlds/Ground.txt 1",
        "/exec game/Ground.txt 1", "/exec emptydir 1",         "/exec emptydir/ 1",
        "/exec pipe 1",            "/exec ./out.txt 1",
    };
    // Any path that goes through a link, names a directory or names a FIFO is refused as not
    // found. This holds even when the link's target lies inside the folder, and for "./out.txt" as
    // well.
    for (const char* line : lines) {
        EXPECT_TRUE(client().chatCommands.Execute(&robot, line)) << line;
        EXPECT_EQ(Shown(), (Lines{"File not found", "/exec <filename> [<deleteFlag> = 0]"})) << line;
    }
    // symlink_status checks the entries themselves rather than their targets, so this shows that
    // nothing was deleted despite the delete flag 1.
    for (const std::string& kept : {outside.path() + "secret.txt", outside.path() + "tree/inner.txt",
                                    folder.path() + "committed/Ground.txt", folder.path() + "emptydir",
                                    folder.path() + "pipe", folder.path() + "out.txt"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;

    // Messages arrive in order: the first chat line the server reads is the
    // one of the file that may be read.
    folder.write("plain.txt", "plain line\n");
    EXPECT_TRUE(client().chatCommands.Execute(&robot, "/exec plain.txt"));
    ASSERT_TRUE(server.WaitForCount(203, 1));
    ChatRequest first;
    // Messages arrive in order, so if the first 203 message is this file's line, no refused file
    // sent anything before it.
    ASSERT_TRUE(server.MessagesWithId(203).front().Read(first));
    EXPECT_EQ(first.text, "plain line");
}
