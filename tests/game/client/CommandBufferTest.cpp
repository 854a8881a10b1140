#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"

#include "game/client/CommandGameRegistry.h"

#include "tests/game/client/ClientFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::testing::MadeClientFixture;

TEST(TokenizeCommand, CutsArgumentsTo254AndIgnoresTokensAfterThe32nd)
{
    const std::string longWord(300, 'w');
    TokenizeCommand(("say " + longWord + " end").c_str());
    EXPECT_EQ(GetArgumentCount(), 3);
    EXPECT_EQ(std::string(GetArgument(1)), std::string(254, 'w'));
    EXPECT_STREQ(GetArgument(2), "end");
    EXPECT_STREQ(GetArgument(3), "");
    EXPECT_STREQ(GetArgument(-1), "");

    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "t" + std::to_string(i) + " ";
    TokenizeCommand(many.c_str());
    EXPECT_EQ(GetArgumentCount(), 32);
    EXPECT_STREQ(GetArgument(31), "t31");
    EXPECT_STREQ(GetArgument(32), "");
}

TEST(TokenizeCommand, TheRestOfTheLineStartsAtTheSecondWord)
{
    TokenizeCommand("addmark   City 100 200 \"Home\"");
    EXPECT_STREQ(GetRestOfLine(), "City 100 200 \"Home\"");
    TokenizeCommand("quit");
    EXPECT_STREQ(GetRestOfLine(), "");
    TokenizeCommand("   ");
    EXPECT_EQ(GetArgumentCount(), 0);
    EXPECT_STREQ(GetRestOfLine(), "");
}

namespace {

// The names of the recording commands that ran.
std::vector<std::string> g_executed;

// A unit command that notes its name when it runs.
class NamedCommand : public CommandGame {
public:
    explicit NamedCommand(const char* name)
        : CommandGame(kTypeUnit, name)
    {
    }
    void Execute() override { g_executed.push_back(GetName()); }
};

} // namespace

class CommandBuffer : public MadeClientFixture {
protected:
    void SetUp() override
    {
        MadeClientFixture::SetUp();
        CommandGameRegistry* registry = CommandGameRegistry::GetInstance();
        for (const char* name : {"A", "B", "C", "D", "A;B", "A;command_game B", "B;command_game", "Inner", "After"})
            registry->Register(std::make_unique<NamedCommand>(name));
    }
    // The names of the game commands the pass ran, in order.
    std::vector<std::string> run(const std::string& text)
    {
        g_executed.clear();
        AddCommandText(text.c_str());
        ExecuteCommandBuffer();
        return g_executed;
    }
};

TEST_F(CommandBuffer, SplitsCommandsBySemicolonsOutsideQuotesAndByLineBreaks)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* text;
        Names run;
    } cases[] = {
        {"command_game A;command_game B", {"A", "B"}},
        {"command_game A\ncommand_game B\r\ncommand_game C;;\n;command_game D", {"A", "B", "C", "D"}},
        {"command_game \"A;B\";command_game C", {"A;B", "C"}},
        // A line break ends a command inside quotes.
        {"command_game \"A\ncommand_game B", {"A", "B"}},
        // An unbalanced quote makes the later semicolons text, up to the
        // next line break, also in the commands after it.
        {"command_game \"A;command_game B\ncommand_game C", {"A;command_game B", "C"}},
        {"command_game \"A\ncommand_game B;command_game C", {"A", "B;command_game"}},
        {";;  ;", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.text), c.run) << c.text;
}

TEST_F(CommandBuffer, TextThatDoesNotFitIsDroppedWhole)
{
    const std::string first = "command_game A;";
    const std::string second = "command_game B";
    // Filled up to exactly 8,192 characters, the second command still fits.
    std::string padding(8192 - first.size() - second.size(), ';');
    AddCommandText((first + padding).c_str());
    EXPECT_EQ(run(second), (std::vector<std::string>{"A", "B"}));

    padding.push_back(';');
    AddCommandText((first + padding).c_str());
    EXPECT_EQ(run(second), (std::vector<std::string>{"A"}));
    // The buffer is empty after the pass.
    EXPECT_TRUE(run("").empty());
}

TEST_F(CommandBuffer, TextAppendedByACommandRunsInTheSamePass)
{
    // Opening "Outer" queues its own commands behind the buffer's.
    EXPECT_EQ(run("create_menu Outer;command_game After;"), (std::vector<std::string>{"After", "Inner"}));
    EXPECT_TRUE(client().dialogManager.IsOpen("Outer"));
    EXPECT_TRUE(client().dialogManager.IsOpen("Options"));
    EXPECT_TRUE(run("").empty());
    EXPECT_EQ(TakeCommandText(), "");
}
