/*
 * Checks how system chat lines from the server turn into localised chat text and into side effects
 * on the HUD buttons, party marks and premium time. Each SystemTexts test builds a ChatLineMessage
 * through Send, dispatches it through the ServerUpdateTest fixture and reads back only the chat
 * lines that dispatch posted. SetUp installs a small set of templates, so a code whose key has no
 * template shows the bare key. HudButtons puts its own panel into the global
 * MenuDataGameMainInstance for one test and puts the previous panel back when it is destroyed. The
 * last test reads the code-to-key tables directly, without a fixture.
 */
#include "game/client/ChatMessages.h"
#include "game/client/SystemMessageTexts.h"
#include "game/model/Hero.h"
#include "game/model/Robot.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogButton.h"
#include "tests/game/client/ServerUpdateFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace game::testing;

// An open in-game panel holding only the buttons the notices flash.
struct HudButtons {
    // Every button is built on the same manager as the panel, so flashing one of them can be seen
    // through that manager.
    explicit HudButtons(DialogManager& manager)
        : root(manager)
        , energy(manager)
        , quests(manager)
        , query(manager)
        , clanTab(manager)
        , previous(DlgWrk::MenuDataGameMainInstance)
    {
        panel.manager = &manager;
        panel.gameDialog = &root;
        panel.items.frameRobotEnergy = &energy;
        panel.items.quests = &quests;
        panel.items.queryOpen = &query;
        // clanTab can only be reached through tabs[2]; the invitation test expects it to flash for
        // a kind-2 invitation.
        panel.items.tabs[2] = &clanTab;
        DlgWrk::MenuDataGameMainInstance = &panel;
    }
    // The panel dies with this object, so the global must go back to the pointer saved in previous
    // before the object is gone.
    ~HudButtons() { DlgWrk::MenuDataGameMainInstance = previous; }

    DlgWrk::MenuDataGameMain panel;
    DialogItem root;
    DialogButton energy;
    DialogButton quests;
    DialogButton query;
    DialogButton clanTab;
    // Set in the initialiser list, which runs before the constructor body overwrites the global.
    DlgWrk::MenuDataGameMain* previous;
};

class SystemTexts : public ServerUpdateTest {
protected:
    void SetUp() override
    {
        ServerUpdateTest::SetUp();
        // Server id 7 is the senderId that Send writes into every message, so codes that act on
        // the sender (a death, party marks) find this robot.
        sender = CreatePlayerRobot(7, 12, 8);
        // Only these keys have templates; any other key is posted as it stands, as the
        // chat_monster_death case shows.
        Localise({
            {"chat_ban", "banned %d d %d h %d min: %s"},
            {"chat_buy_premium", "premium %d days %d hours"},
            {"chat_he_offline", "%s is offline"},
            {"chat_party_invite", "%s invites you"},
            {"chat_trade_invite", "%s wants to trade"},
            {"chat_wrong_nick", "%s%s%s"},
            {"chat_extract_resources", "got %d of %d"},
            {"chat_robot_death", "%s died"},
            {"chat_no_money", "no money"},
            {"chat_party_join", "joined"},
        });
    }

    // Message 106 of kind 1 from the player's robot; the lines it posted.
    std::vector<ChatMessage> Send(int32_t code, int32_t a, const std::string& s = "", int32_t b = 0, int32_t byte = 0)
    {
        ChatLineMessage message;
        message.senderId = 7;
        message.line.kind = ChatMessage::kSystem;
        message.line.channel = 3;
        message.line.systemCode = code;
        message.line.systemByte = byte;
        message.line.systemA = a;
        message.line.systemB = b;
        message.line.systemText = s;
        // Clearing the chat first makes the returned vector hold only what this one dispatch
        // posted.
        Chat().clear();
        Dispatch(message);
        // The dispatch must leave nothing in the client's receive queue; a failure prints the
        // code.
        EXPECT_TRUE(client->receiveQueue.empty()) << code;
        return Chat();
    }

    Entity* sender = nullptr;
};

TEST_F(SystemTexts, CodesBecomeLocalisedLinesFormattedWithTheirValues)
{
    struct Case {
        int32_t code;
        int32_t a;
        std::string s;
        int32_t b;
        // nullopt means that no line may be posted at all, while an empty string means one line
        // with empty text (code 29 of kind 7).
        std::optional<std::string> line;
    };
    // 1530 minutes is 1440 + 60 + 30, so the ban reads 1 d 1 h 30 min; for code 29, a picks the
    // template: 0 invite, 1 trade, 7 empty.
    const Case cases[] = {
        {97, 1530, "spam", 0, "banned 1 d 1 h 30 min: spam"},
        {27, 0, "Bob", 0, "Bob is offline"},
        // Received text is an argument, never a template.
        {27, 0, "%n%s%p", 0, "%n%s%p is offline"},
        // A template whose conversions the arguments do not fill is shown as it stands.
        {28, 0, "Bob", 0, "%s%s%s"},
        {21, 4, "", 9, "got 4 of 9"},
        {1, 0, "ignored", 0, "no money"},
        {42, 0, "Ann", 0, "joined"},
        {29, 0, "Ann", 0, "Ann invites you"},
        {29, 1, "Ann", 0, "Ann wants to trade"},
        {29, 7, "Ann", 0, ""},
        {34, 9, "Ann", 0, ""},
        {41, 3, "Ann", 0, ""},
        {58, 0, "", 0, "message not found '58'"},
        {0, 0, "", 0, "message not found '0'"},
        {200, 0, "", 0, "message not found '200'"},
        // A death or damage of an entity that is gone posts nothing.
        {13, 0, "", 0, std::nullopt},
        {13, 999, "", 0, std::nullopt},
        {14, 999, "", 50, std::nullopt},
        {13, 7, "", 0, "chat_monster_death"},
    };
    for (const Case& c : cases) {
        const std::vector<ChatMessage> lines = Send(c.code, c.a, c.s, c.b);
        if (!c.line) {
            EXPECT_TRUE(lines.empty()) << c.code;
            continue;
        }
        // ASSERT stops the whole test at the first case that posts the wrong number of lines, and
        // the message names that case's code.
        ASSERT_EQ(lines.size(), 1u) << c.code;
        EXPECT_EQ(lines[0].text, *c.line) << c.code << " " << c.a;
        EXPECT_EQ(lines[0].kind, ChatMessage::kLine);
        EXPECT_EQ(lines[0].channel, 3);
        // The posted line is a plain line with no sender handle, even though the message named
        // sender 7, and it keeps channel 3.
        EXPECT_EQ(lines[0].senderHandle, 0u);
    }
}

TEST_F(SystemTexts, InvitationsShowAndClearTheirQueries)
{
    HudButtons hud(client->dialogManager);
    // Kind 7 posts an empty line and must not flash the query button; kind 2 flashes it and the
    // clan tab, and stores "/ca".
    Send(29, 7, "Ann");
    EXPECT_FALSE(hud.query.IsFlashing());
    Send(29, 2, "Ann");
    EXPECT_TRUE(hud.query.IsFlashing());
    EXPECT_TRUE(hud.clanTab.IsFlashing());
    EXPECT_EQ(hud.panel.latestInviteKind, 2);
    EXPECT_EQ(hud.panel.clanAcceptCommand, "/ca");

    // Kinds without an invitation clear nothing.
    Send(34, 9, "Ann");
    EXPECT_EQ(hud.panel.clanAcceptCommand, "/ca");
    // The clan-peace kind of 41 has no invitation to clear; its line is
    // posted once and the message is done.
    EXPECT_EQ(Send(41, 3, "Ann").size(), 1u);
    EXPECT_EQ(hud.panel.clanAcceptCommand, "/ca");
    // Kind 2 of code 41 does clear the stored accept command.
    Send(41, 2, "Ann");
    EXPECT_EQ(hud.panel.clanAcceptCommand, "");
}

TEST_F(SystemTexts, PremiumHoursAddMinutesToTheHero)
{
    auto* hero = static_cast<Hero*>(client->interface.GetHero());
    ASSERT_NE(hero, nullptr);
    const uint32_t before = hero->GetPremiumMinutes();
    // a = 50 hours is shown as 2 days 2 hours and adds 50 × 60 = 3000 premium minutes.
    const std::vector<ChatMessage> lines = Send(127, 50);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "premium 2 days 2 hours");
    EXPECT_EQ(hero->GetPremiumMinutes(), before + 3000);
}

TEST_F(SystemTexts, FlashesAndPartyMarksFollowTheirCodes)
{
    HudButtons hud(client->dialogManager);
    // Code 8 flashes the energy frame and code 22 flashes the quests button.
    Send(8, 0);
    Send(22, 0);
    EXPECT_TRUE(hud.energy.IsFlashing());
    EXPECT_TRUE(hud.quests.IsFlashing());

    // The party codes are sent with viewMode set to 1; code 42 sets the sender's party mark and 47
    // clears it.
    client->interface.viewMode = 1;
    Send(42, 0, "Ann");
    EXPECT_TRUE(static_cast<Robot*>(sender)->GetParty());
    Send(47, 0);
    EXPECT_FALSE(static_cast<Robot*>(sender)->GetParty());
}

TEST(SystemTextKeys, TheTableNamesEveryPlainCodeAndTheRowsByA)
{
    EXPECT_STREQ(SystemMessageKey(1), "chat_no_money");
    EXPECT_STREQ(SystemMessageKey(57), "chat_party_have_max_size");
    EXPECT_STREQ(SystemMessageKey(127), "chat_buy_premium");
    // Codes with no plain key give nullptr: those posted through other paths (13, 14, 29), unknown
    // codes, and -1.
    for (int32_t none : {0, 13, 14, 29, 58, 107, 116, 117, 118, 128, -1})
        EXPECT_EQ(SystemMessageKey(none), nullptr) << none;
    // SystemMessageKeyByA picks a row by a; a row with no text, an a past the table's rows, or a
    // negative a gives nullptr.
    EXPECT_STREQ(SystemMessageKeyByA(33, 3), "chat_party_he_not_join_timeout");
    EXPECT_STREQ(SystemMessageKeyByA(37, 4), "chat_clan_cant_invite_you_not_leader");
    EXPECT_EQ(SystemMessageKeyByA(37, 1), nullptr);
    EXPECT_EQ(SystemMessageKeyByA(109, 3), nullptr);
    EXPECT_EQ(SystemMessageKeyByA(30, 5), nullptr);
    EXPECT_EQ(SystemMessageKeyByA(30, -1), nullptr);
}

} // namespace
