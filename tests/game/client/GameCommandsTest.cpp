/*
 * Tests the game command registry and the unit and chat-line commands it holds, on a sample world
 * with the player's robot and another player's robot. Offered walks the registry's unit commands
 * and asks each to prepare for a unit, keeping the names of those that accept. Run carries no
 * unit, so a test prepares the commands through Offered first, and a command acts on the unit it
 * was last prepared for. Results are read from the client interface, the chat, the requests
 * captured by SentRequests and a recording chat input on the game screen. The last test builds its
 * own registry to check registration, logging and replacement.
 */
#include "game/client/CommandGameRegistry.h"

#include "game/base/StringHash.h"
#include "game/base/BitStreamStrings.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/model/Active.h"
#include "game/model/Hero.h"
#include "game/model/Object.h"
#include "game/model/Robot.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using game::testing::NewPlace;
using game::testing::SentRequests;

namespace {

// What reached the game screen's chat input: (event, text).
std::vector<std::pair<uint32_t, std::string>> g_chatInput;

// Worker for the chat input: the first argument carries the text as a char pointer, which is
// copied into a std::string, and the event is reported handled.
int32_t RecordChatInput(DialogItem*, uint32_t event, intptr_t a, intptr_t)
{
    g_chatInput.emplace_back(event, reinterpret_cast<const char*>(a));
    return kHandled;
}

// The player's robot (7, with hero 1007) and another player's robot (8)
// on the sample world, and a chat input that records what it is given.
class GameCommands : public game::testing::ServerUpdateTest {
protected:
    static constexpr uint32_t kOwn = 7;
    static constexpr uint32_t kOther = 8;

    // The rival's name is set so the chat commands have a name to insert, and the recorded input
    // is cleared so each test sees only its own events.
    void SetUp() override
    {
        ServerUpdateTest::SetUp();
        own = CreatePlayerRobot(kOwn, 10, 10);
        other = CreateRobot(kOther, 12, 10);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        other->SetName("Rival");
        g_chatInput.clear();
        chatInput = std::make_unique<DialogItem>(client->dialogManager);
        chatInput->worker = RecordChatInput;
        // The game screen is reached through a global instance; the previous pointer is kept so
        // TearDown can put it back.
        previousGame = DlgWrk::MenuDataGameMainInstance;
        DlgWrk::MenuDataGameMainInstance = &game;
        game.chatInput = chatInput.get();
    }
    void TearDown() override
    {
        // Restores the global before the fixture's game member is destroyed, so no later code sees
        // a pointer to it.
        DlgWrk::MenuDataGameMainInstance = previousGame;
        chatInput.reset();
        ServerUpdateTest::TearDown();
    }

    Hero& hero() { return *static_cast<Hero*>(client->interface.GetHero()); }

    // The names of the unit commands that apply to the unit, in menu order.
    std::vector<std::string> Offered(const Entity* unit)
    {
        std::vector<CommandGame*> commands;
        CommandGameRegistry::GetInstance()->ListByType(CommandGame::kTypeUnit, commands);
        std::vector<std::string> names;
        for (CommandGame* command : commands) {
            // PrepareForEntity both tests the unit and sets it for the next Execute; a null unit
            // passes handle 0.
            if (command->PrepareForEntity(unit ? unit->GetHandle() : 0))
                names.push_back(command->GetName());
        }
        return names;
    }
    void Run(const char* name) { CommandGameRegistry::GetInstance()->Execute(name, CommandGame::kTypeUnit); }

    void MoveTo(Entity* entity, float x, float y)
    {
        auto* object = static_cast<Object*>(entity);
        // Moves only x and y and keeps the current height.
        object->SetWorldPosition(engine::Vec3(x, y, object->GetPosition().z), false);
    }

    Entity* own = nullptr;
    Entity* other = nullptr;
    std::unique_ptr<DialogItem> chatInput;
    DlgWrk::MenuDataGameMain game;
    DlgWrk::MenuDataGameMain* previousGame = nullptr;
};

using Names = std::vector<std::string>;

// A 203 request: its text, channel and whether it names a unit.
struct SentChatRequest {
    std::string text;
    uint8_t channel = 0;
    bool unit = false;
};

SentChatRequest ReadChatRequest(const std::vector<uint8_t>& message)
{
    SentChatRequest request;
    // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
    // value; the body is read regardless.
    EXPECT_EQ(message.at(0), 203);
    netkit::BitStream body = SentRequests::Body(message);
    // Fields are read in the order the request carries them: text, then the compressed channel,
    // then the unit flag.
    BitStreamReadString(body, request.text);
    body.ReadCompressed(request.channel);
    body.Read(request.unit);
    return request;
}

} // namespace

TEST_F(GameCommands, TheUnitMenuOverThePlayersOwnRobotFollowsItsState)
{
    // A plain hero's own robot offers only the two enable toggles.
    EXPECT_EQ(Offered(own), (Names{"auto_aim_enable", "auto_fire_enable"}));

    // Premium time brings in the collect and repair toggles.
    hero().AddPremiumMinutes(30);
    EXPECT_EQ(Offered(own), (Names{"auto_aim_enable", "auto_collect_enable", "auto_fire_enable", "auto_repair_enable"}));

    // Each toggle follows its state: the auto_collect variable and autoAim flip those two to
    // disable. The attack target together with the blaster in slot 18 adds change_weapon and
    // stop_move.
    hero().GetVariables().Set(StringHash("auto_collect"), 1);
    client->interface.autoAim = 1;
    client->interface.SetAttackTarget(other);
    NewPlace slot;
    slot.inWorld = false;
    slot.holderId = kOwn;
    slot.kind = 1;
    slot.slot = 18;
    Create(50, game::testing::kBlaster,
           [&](netkit::BitStream& out) { game::testing::WriteItemState(out, slot, true, 50); });
    // The item must really sit in slot 18, or the menu below would be checked without a weapon.
    ASSERT_NE(static_cast<Robot*>(own)->GetInstalledSlots().at(18), 0u);
    EXPECT_EQ(Offered(own), (Names{"auto_aim_disable", "auto_collect_disable", "auto_fire_enable", "auto_repair_enable",
                                   "change_weapon", "stop_move"}));

    // Outside a game view there is no player's robot: the own robot is
    // anyone's.
    client->interface.viewMode = 0;
    // With viewMode 0 the same robot gets the other-unit menu; move_to appears because premium
    // time was added above.
    EXPECT_EQ(Offered(own), (Names{"attack_to", "chat_private_message", "chat_reply", "move_to"}));
}

TEST_F(GameCommands, TheUnitCommandsOverTheOwnRobotActOnTheInterfaceAndTheServer)
{
    Localise({{"interface_auto_aim_enable", "Auto-aim on"}});
    SentRequests sent;
    // Prepared for the own robot, so the commands run below act on it.
    ASSERT_TRUE(CommandGameRegistry::GetInstance()->Find(CommandGame::kTypeUnit, "auto_aim_enable")
                    ->PrepareForEntity(own->GetHandle()));
    Run("auto_aim_enable");
    EXPECT_EQ(client->interface.autoAim, 1);
    // The aim toggle announces itself on chat channel 9 with the localised text.
    ASSERT_FALSE(Chat().empty());
    EXPECT_EQ(Chat().back().text, "Auto-aim on");
    EXPECT_EQ(Chat().back().channel, 9);
    Run("auto_fire_enable");
    EXPECT_EQ(client->interface.autoFire, 1);
    // With no localisation for its key, the key itself is shown.
    EXPECT_EQ(Chat().back().text, "interface_auto_fire_enable");
    Run("auto_fire_disable");
    EXPECT_EQ(client->interface.autoFire, 0);

    client->interface.SetMoveTarget(other);
    client->interface.SetAttackTarget(other);
    Run("stop_move");
    EXPECT_EQ(client->interface.moveTarget, 0u);
    EXPECT_EQ(client->interface.attackTarget, 0u);

    Run("auto_collect_enable");
    Run("auto_repair_disable");
    Run("change_weapon");
    // Exactly three requests: aim, fire and stop_move change only the interface and send nothing,
    // while collect, repair and change_weapon each send one chat request.
    ASSERT_EQ(sent.messages.size(), 3u);
    // The toggles send a slash command carrying 1 or 0 for the new state, and change_weapon sends
    // /cw on channel 2.
    EXPECT_EQ(ReadChatRequest(sent.messages[0]).text, "/auto collect 1");
    EXPECT_EQ(ReadChatRequest(sent.messages[1]).text, "/auto repair 0");
    EXPECT_EQ(ReadChatRequest(sent.messages[2]).text, "/cw");
    EXPECT_EQ(ReadChatRequest(sent.messages[2]).channel, 2);
}

TEST_F(GameCommands, TheUnitMenuOverAnotherPlayersRobotOffersChatAndOrders)
{
    // Another player's robot offers attack and chat; move_to needs premium time.
    EXPECT_EQ(Offered(other), (Names{"attack_to", "chat_private_message", "chat_reply"}));
    hero().AddPremiumMinutes(1);
    EXPECT_EQ(Offered(other), (Names{"attack_to", "chat_private_message", "chat_reply", "move_to"}));

    Run("chat_private_message");
    Run("chat_reply");
    // Both commands fill the chat input with the same event and differ only in how they frame the
    // name.
    EXPECT_EQ(g_chatInput, (std::vector<std::pair<uint32_t, std::string>>{{kEventPrivateText, "/w Rival "},
                                                                          {kEventPrivateText, "Rival, "}}));
    // Without an own name, the prototype's.
    other->SetName("");
    // Prepares again so the commands see the cleared name.
    Offered(other);
    Run("chat_private_message");
    EXPECT_EQ(g_chatInput.back().second, "/w Hawk ");

    Run("move_to");
    // move_to and attack_to set the interface target to the prepared unit's handle.
    EXPECT_EQ(client->interface.moveTarget, other->GetHandle());
    Run("attack_to");
    EXPECT_EQ(client->interface.attackTarget, other->GetHandle());
}

TEST_F(GameCommands, TradeIsOfferedOnlyToAFriendlyPartnerCloserThanTheSquareRootOf500)
{
    SentRequests sent;
    const engine::Vec3 at = static_cast<Object*>(own)->GetPosition();
    // Squared distances: 22² = 484 and 0² + 22² = 484 fall under 500, while 23² = 529 and 15² +
    // 17² = 514 exceed it.
    const struct {
        float dx;
        float dy;
        bool offered;
    } cases[] = {{22.0f, 0.0f, true}, {23.0f, 0.0f, false}, {0.0f, -22.0f, true}, {15.0f, 17.0f, false}};
    for (const auto& c : cases) {
        MoveTo(other, at.x + c.dx, at.y + c.dy);
        const Names offered = Offered(other);
        EXPECT_EQ(std::find(offered.begin(), offered.end(), "chat_trade") != offered.end(), c.offered)
            << c.dx << " " << c.dy;
    }
    // Back at 22 units and prepared, so chat_trade runs against a partner in range.
    MoveTo(other, at.x + 22.0f, at.y);
    Offered(other);
    Run("chat_trade");
    ASSERT_EQ(sent.messages.size(), 1u);
    const SentChatRequest request = ReadChatRequest(sent.messages[0]);
    EXPECT_EQ(request.text, "/ti");
    EXPECT_EQ(request.channel, 2);
    // The trade offer is sent as /ti on channel 2 with the unit flag set.
    EXPECT_TRUE(request.unit);

    // A nation that is no friend of the player's.
    other->SetParam(Active::kParamNation, 3, false);
    const Names offered = Offered(other);
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "chat_trade"), offered.end());
}

TEST_F(GameCommands, NoUnitCommandAppliesToNothing)
{
    // With no unit, only attack_to still accepts.
    EXPECT_EQ(Offered(nullptr), (Names{"attack_to"}));
    // The order runs only against a live robot.
    Run("attack_to");
    EXPECT_EQ(client->interface.attackTarget, 0u);
}

TEST_F(GameCommands, ChatLineSendersByTheLocalisedPatterns)
{
    Localise({{"chat_my_send_message_pattern_for_find", "You to "},
              {"chat_my_receive_message_pattern_for_find", " to you"}});
    // Each case is a run of chat lines, the line asked for and the sender expected; an empty name
    // means no sender is found.
    const struct {
        std::vector<std::string> lines;
        int32_t line;
        const char* name;
    } cases[] = {
        {{"You to Rival"}, 0, "Rival"},
        {{"Rival to you"}, 0, "Rival"},
        // The player's robot sent it.
        {{"Scout to you"}, 0, ""},
        {{"Rival", "> ", "hello"}, 0, "Rival"},
        {{"> ", "Rival", "> "}, 1, ""},
        {{"x", "Rival", "> "}, 1, "Rival"},
        {{"Rival", "hello"}, 0, ""},
        {{"Rival"}, 0, ""},
        {{"Too_long_a_name_1", "> "}, 0, ""},
        {{"Ri val", "> "}, 0, ""},
        {{"You to "}, 0, ""},
        {{"Rival", "> "}, 2, ""},
        {{"Rival", "> "}, -1, ""},
    };
    // The cases show the rules: a line matching a localised pattern gives the name around the
    // pattern. Otherwise the line must be followed by a "> " line, and in the cases shown a "> "
    // line before it gives nothing. A 17-character name, a name with a space and a pattern with
    // nothing after it all give nothing.
    for (const auto& c : cases) {
        // Gives the text of line index, or false outside the case's lines, which covers indexes 2
        // and -1.
        auto lineText = [&](int32_t index, std::string& text) {
            if (index < 0 || index >= static_cast<int32_t>(c.lines.size()))
                return false;
            text = c.lines[static_cast<size_t>(index)];
            return true;
        };
        EXPECT_EQ(ExtractChatLineText(lineText, c.line), c.name) << c.lines[0] << " " << c.line;
    }
}

TEST_F(GameCommands, TheConsoleWordsRunCommandsByTypeAndName)
{
    Offered(other);
    // "command_game" runs the named unit command against the unit Offered last prepared.
    TokenizeCommand("command_game attack_to");
    EXPECT_TRUE(ExecuteConsoleCommand());
    EXPECT_EQ(client->interface.attackTarget, other->GetHandle());
    // A unit command is no chat-line command.
    client->interface.SetAttackTarget(nullptr);
    // "command_chat" looks only among chat-line commands, so attack_to is not run, yet the console
    // line still reports success.
    TokenizeCommand("command_chat attack_to");
    EXPECT_TRUE(ExecuteConsoleCommand());
    EXPECT_EQ(client->interface.attackTarget, 0u);
}

namespace {

// A command that counts its runs in an int held by reference, so the runs of each registration can
// be told apart.
class Counted : public CommandGame {
public:
    Counted(int32_t type, const char* name, int& runs)
        : CommandGame(type, name)
        , _runs(runs)
    {
    }
    void Execute() override { ++_runs; }

private:
    int& _runs;
};

} // namespace

TEST(CommandGameRegistry, ASecondRegistrationReplacesTheFirstAndEveryOneIsLogged)
{
    engine::testing::LogCapture log;
    CommandGameRegistry registry;
    // 22 registration lines for 16 unit and 6 chat-line commands; the first and last lines pin the
    // registration order.
    RegisterAllGameCommands(registry);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "Register command: 'chat_private_message' type: 'game_unit'\n");
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(),
                        "Register command: 'auto_aim_enable' type: 'game_unit'\n"),
              log.lines().end());
    EXPECT_EQ(log.lines().back(), "Register command: 'text_open_url' type: 'none'\n");
    EXPECT_EQ(log.lines().size(), 22u);

    std::vector<CommandGame*> unit;
    registry.ListByType(CommandGame::kTypeUnit, unit);
    EXPECT_EQ(unit.size(), 16u);
    std::vector<CommandGame*> chatLine;
    registry.ListByType(CommandGame::kTypeChatLine, chatLine);
    EXPECT_EQ(chatLine.size(), 6u);

    int first = 0;
    int second = 0;
    int common = 0;
    // Same type and name twice: the second replaces the first, so only second counts a run and the
    // unit list stays at 16. The same name under the common type is kept apart and never runs for
    // a unit-type Execute.
    registry.Register(std::make_unique<Counted>(CommandGame::kTypeUnit, "stop_move", first));
    registry.Register(std::make_unique<Counted>(CommandGame::kTypeUnit, "stop_move", second));
    registry.Register(std::make_unique<Counted>(CommandGame::kTypeCommon, "stop_move", common));
    EXPECT_EQ(log.lines().back(), "Register command: 'stop_move' type: 'common'\n");
    registry.Execute("stop_move", CommandGame::kTypeUnit);
    // An unknown name and an unused type number run nothing.
    registry.Execute("missing", CommandGame::kTypeUnit);
    registry.Execute("stop_move", 7);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(common, 0);
    unit.clear();
    registry.ListByType(CommandGame::kTypeUnit, unit);
    EXPECT_EQ(unit.size(), 16u);
    // The key is the name with "command_" put in front.
    EXPECT_EQ(registry.Find(CommandGame::kTypeUnit, "stop_move")->GetKey(), "command_stop_move");
}
