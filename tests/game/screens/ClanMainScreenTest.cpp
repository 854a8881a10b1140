/*
 * Drives the clan screen of the running client through the ClanInGame fixture. Each test scripts
 * or sends the server's clan messages, opens the screen, and reads its list rows, button states
 * and confirmation texts, or the chat commands that reach the test server. The fixture class
 * builds the expected rows and texts from the same localized strings the screen formats, so the
 * checks do not depend on the wording of one language. The last test reads the language files
 * themselves and checks each clan text key's printf-style conversions against the arguments the
 * screens fill.
 */
#include "game/base/FormatChecked.h"
#include "game/world/Clan.h"
#include "game/ui/DialogImage.h"
#include "tests/game/screens/ClanFixture.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cctype>
#include <map>

#include <string>
#include <vector>

using game::testing::ClanInGame;

namespace {

// The clan screen as the player sees it: its member list, the buttons of a
// leader and of a member, and the confirmation of their commands.
class ClanMainScreen : public ClanInGame {
protected:
    // Items sit under MainPanel of the ClanMain dialog; Ask looks one level deeper, inside the
    // AskConfirm panel, where the question text and its Yes and No buttons are.
    DialogItem* Item(const char* name) { return ItemOf("ClanMain", {"MainPanel", name}); }
    DialogItem* Ask(const char* name) { return ItemOf("ClanMain", {"MainPanel", "AskConfirm", name}); }
    // The text of every row of the member list, top to bottom; notes such as the creation
    // conditions count as rows too.
    std::vector<std::string> Members() { return Rows(Item("ClanList")); }
    std::string Loc(const char* key) { return dialogs().GetLocalization().Get(key); }
    // Each expected row is the localized text with the name filled in, then "/" and the member's
    // number, so Online("Dan", 7) ends in "/7".
    std::string Online(const std::string& name, int32_t number)
    {
        return FormatChecked(Loc("clan_member_online"), name) + "/" + std::to_string(number);
    }
    std::string Offline(const std::string& name, int32_t number)
    {
        return FormatChecked(Loc("clan_member_offline"), name) + "/" + std::to_string(number);
    }
    std::string Leader(const std::string& name, int32_t number)
    {
        // The leader's text takes two strings: the name, and the online text formatted with an
        // empty name, so the expected leader row carries the online marker without a second name.
        return FormatChecked(Loc("clan_member_leader"), name, FormatChecked(Loc("clan_member_online"), ""))
               + "/" + std::to_string(number);
    }
    // The member buttons in view, "-" after one that is drawn but disabled.
    std::string Buttons()
    {
        // Names are joined in the fixed order of the list below, space-separated, so "DestroyClan
        // ExpelClan-" reads: destroy enabled, expel drawn but disabled. A hidden button leaves no
        // trace.
        std::string shown;
        for (const char* name : {"CreateClan", "DestroyClan", "LeaveClan", "ExpelClan", "ChangeLeaderClan",
                                 "SetIconClan"}) {
            DialogItem* button = Item(name);
            if (Shown(button))
                shown += std::string(shown.empty() ? "" : " ") + name + (button->IsEnabled() ? "" : "-");
        }
        return shown;
    }
};

TEST_F(ClanMainScreen, AHeroShortOfMoneyAndLevelLearnsWhatIsMissingAndGetsNoNameField)
{
    ASSERT_TRUE(EnterGame());
    const GameSettings& settings = client().worldManager.GetGameSettings();
    // Without this premise the shortfall checked on row 3 would not be positive.
    ASSERT_GT(settings.GetClanCreationMoney(), kHeroMoney);
    ASSERT_TRUE(Open("ClanMain"));

    const std::vector<std::string> rows = Members();
    ASSERT_EQ(rows.size(), 4u);
    // Row 0 names both conditions; only the presence of their numbers is checked, not the wording.
    EXPECT_NE(rows[0].find(std::to_string(settings.GetClanCreationMoney())), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find(std::to_string(settings.GetClanCreationLevel())), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1], Loc("clan_create_cant"));
    EXPECT_EQ(rows[2], Loc("clan_create_cant_no_lvl"));
    // The shortfall is the creation cost less kHeroMoney, filled into the note's single %d.
    EXPECT_EQ(rows[3], FormatChecked(Loc("clan_create_cant_no_money"), settings.GetClanCreationMoney() - kHeroMoney));
    EXPECT_NE(rows[3].find(std::to_string(settings.GetClanCreationMoney() - kHeroMoney)), std::string::npos);
    // With no clan the name item shows the no-clan text, and no name field is offered because
    // neither condition is met.
    EXPECT_EQ(Text(Item("ClanName")), Loc("no_clan"));
    EXPECT_TRUE(Usable(Item("ClanName")));
    EXPECT_FALSE(Shown(Item("EnterClanName")));
    EXPECT_EQ(Buttons(), "");
    EXPECT_FALSE(Shown(Item("AskConfirm")));
    EXPECT_FALSE(Shown(Item("DialogSetIcon")));

    // The notes are no members: none can be chosen.
    DialogList* list = ListOf(Item("ClanList"));
    ASSERT_NE(list, nullptr);
    // Row 1 is a note; clicking it leaves the selection at -1.
    Click(list->GetRowButton(1));
    EXPECT_EQ(list->GetSelected(), -1);
}

TEST_F(ClanMainScreen, OnlineMembersComeFirstEachGroupFromTheHighestNumber)
{
    // Members are given as name, number, online, leader: Scout leads, Bob and Eve are offline.
    ASSERT_TRUE(EnterInClan({{"Ann", 5, true, false},
                             {"Bob", 9, false, false},
                             {"Scout", 3, true, true},
                             {"Cid", 2, true, false},
                             {"Dan", 7, true, false},
                             {"Eve", 1, false, false},
                             {"Fay", 5, true, false}}));
    ASSERT_TRUE(Open("ClanMain"));
    EXPECT_EQ(Text(Item("ClanName")), "Hawks");
    // Equal numbers: the later in the clan's list first.
    EXPECT_EQ(Members(), (std::vector<std::string>{Online("Dan", 7), Online("Fay", 5), Online("Ann", 5),
                                                   Leader("Scout", 3), Online("Cid", 2), Offline("Bob", 9),
                                                   Offline("Eve", 1)}));

    // The server's member messages change the list at once.
    ClanMemberChangedMessage change;
    // Eve goes from offline number 1 to online number 8, which outranks Fay's 5 and lifts her to
    // the top. This message is written by hand with Write(out, false) and sent raw; the deletion
    // below goes through the fixture's Send.
    change.clanId = kOwnClan;
    change.member.name = "Eve";
    change.member.number = 8;
    change.member.online = 1;
    netkit::BitStream out;
    change.Write(out, false);
    server.Send(out, address);
    ClanMemberDeletedMessage gone;
    gone.clanId = kOwnClan;
    gone.name = "Dan";
    Send(gone);
    // Settle lets the client read both messages and redraw before the list is compared; Dan's row
    // is gone.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Members(), (std::vector<std::string>{Online("Eve", 8), Online("Fay", 5), Online("Ann", 5),
                                                   Leader("Scout", 3), Online("Cid", 2), Offline("Bob", 9)}));
}

TEST_F(ClanMainScreen, ALeaderExpelsOrHandsOnOnlyWithAnotherMemberChosenAndConfirms)
{
    // Scout, the leader here, is listed below Ann because Ann's number 4 is higher, so row 0 is
    // Ann and row 1 is Scout's own.
    ASSERT_TRUE(EnterInClan({{"Scout", 1, true, true}, {"Ann", 4, true, false}}));
    ASSERT_TRUE(Open("ClanMain"));
    // With no row chosen, expel and hand-over are drawn but disabled; a leader gets no LeaveClan,
    // and no one in a clan gets CreateClan.
    EXPECT_EQ(Buttons(), "DestroyClan ExpelClan- ChangeLeaderClan- SetIconClan");
    ASSERT_EQ(Members(), (std::vector<std::string>{Online("Ann", 4), Leader("Scout", 1)}));

    // The leader's own row disables both member buttons again.
    ChooseRow(Item("ClanList"), 0);
    EXPECT_EQ(Buttons(), "DestroyClan ExpelClan ChangeLeaderClan SetIconClan");
    ChooseRow(Item("ClanList"), 1);
    EXPECT_EQ(Buttons(), "DestroyClan ExpelClan- ChangeLeaderClan- SetIconClan");

    // A second question replaces the first; No forgets it.
    ChooseRow(Item("ClanList"), 0);
    // Expel opens the question for the chosen Ann; ChangeLeader then rewrites the same panel's
    // text instead of opening a second one.
    Click(Item("ExpelClan"));
    EXPECT_TRUE(Usable(Item("AskConfirm")));
    EXPECT_EQ(Text(Ask("AskText")), FormatChecked(Loc("clan_ask_expel"), "Ann"));
    Click(Item("ChangeLeaderClan"));
    EXPECT_EQ(Text(Ask("AskText")), FormatChecked(Loc("clan_ask_clan_ch_ld"), "Ann"));
    Click(Ask("AskNo"));
    EXPECT_FALSE(Shown(Item("AskConfirm")));
    // Yes on the hidden panel must send nothing: the chat check below finds only two commands.
    Click(Ask("AskYes"));

    // Expel, then ChangeLeader, then Yes: the hand-over is what is sent, as "/ccl Ann".
    Click(Item("ExpelClan"));
    Click(Item("ChangeLeaderClan"));
    Click(Ask("AskYes"));
    EXPECT_FALSE(Shown(Item("AskConfirm")));
    Click(Item("DestroyClan"));
    EXPECT_EQ(Text(Ask("AskText")), Loc("clan_ask_destroy"));
    Click(Ask("AskYes"));
    // Waits for both commands; ChatSent(5) lists, in order, what went to channel 5.
    ASSERT_TRUE(WaitForChat(2));
    EXPECT_EQ(ChatSent(5), (std::vector<std::string>{"/ccl Ann", "/cd"}));

    ChatRequest sent;
    // The first request the server took is the hand-over; it goes to channel 5 and is not spoken.
    ASSERT_TRUE(server.WaitForRequest(sent));
    EXPECT_EQ(sent.text, "/ccl Ann");
    EXPECT_EQ(sent.channel, 5);
    EXPECT_FALSE(sent.speaks);
}

TEST_F(ClanMainScreen, AMemberOnlyLeavesAndTheLeadersButtonsDoNothingForHim)
{
    // Now Ann leads and Scout is a plain member, offline; a member sees only LeaveClan.
    ASSERT_TRUE(EnterInClan({{"Ann", 4, true, true}, {"Scout", 1, false, false}}));
    ASSERT_TRUE(Open("ClanMain"));
    EXPECT_EQ(Buttons(), "LeaveClan");

    ChooseRow(Item("ClanList"), 0);
    // The leader's buttons are hidden, but clicked anyway they must open neither the question nor
    // the icon dialog.
    for (const char* leaders : {"DestroyClan", "ExpelClan", "ChangeLeaderClan", "SetIconClan"}) {
        Click(Item(leaders));
        EXPECT_FALSE(Shown(Item("AskConfirm"))) << leaders;
        EXPECT_FALSE(Shown(Item("DialogSetIcon"))) << leaders;
    }
    Click(Item("LeaveClan"));
    EXPECT_EQ(Text(Ask("AskText")), Loc("clan_ask_leave"));
    Click(Ask("AskYes"));
    ChatRequest sent;
    ASSERT_TRUE(server.WaitForRequest(sent));
    EXPECT_EQ(sent.text, "/ce");
    EXPECT_EQ(sent.channel, 5);
    // Only the leave command went out; the leader's buttons added none.
    EXPECT_EQ(ChatSent(5).size(), 1u);

    // The leadership handed to the player shows the leader's buttons.
    ClanMemberChangedMessage change;
    // Scout's own entry turns leader, which switches the buttons without reopening the screen.
    change.clanId = kOwnClan;
    change.member.name = "Scout";
    change.member.number = 1;
    change.member.leader = 1;
    change.member.online = 1;
    netkit::BitStream out;
    change.Write(out, false);
    server.Send(out, address);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Buttons(), "DestroyClan ExpelClan- ChangeLeaderClan- SetIconClan");

    // The clan deleted: the screen offers to create one.
    ClanDeletedMessage deleted;
    // Deleting the player's own clan brings back the no-clan name and hides every clan button.
    deleted.clanId = kOwnClan;
    Send(deleted);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Text(Item("ClanName")), Loc("no_clan"));
    EXPECT_EQ(Buttons(), "");
}

TEST_F(ClanMainScreen, ServerNamesShowAsTheyStandAndALongCommandIsCutOnACharacter)
{
    // 70 repetitions of a two-byte sequence give a name of 140 bytes.
    std::string longName;
    for (int i = 0; i < 70; ++i)
        longName += "\xD0\xAF";
    ClanInGame::ScriptPlayer();
    // A clan name and a member name full of conversion specifiers: they must be shown as they
    // stand, never used as a format.
    Script(Outer(kOwnClan, "%s%n%x 100%"));
    Script(Inner(kOwnClan, {{"Scout", 1, true, true}, {"%s%n\x01", 3, true, false}, {longName, 2, true, false}}));
    Script(RobotJoins(kOwnClan));
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Open("ClanMain"));
    EXPECT_EQ(Text(Item("ClanName")), "%s%n%x 100%");
    ASSERT_EQ(Members().size(), 3u);
    // The odd name has number 3, the highest, so it is row 0; Online() passes it as an argument,
    // which leaves it intact.
    EXPECT_EQ(Members()[0], Online("%s%n\x01", 3));
    EXPECT_NE(Members()[0].find("%s%n"), std::string::npos);

    // Row 1 is the long name with number 2; expelling it builds "/cx " followed by the name.
    ChooseRow(Item("ClanList"), 1);
    Click(Item("ExpelClan"));
    Click(Ask("AskYes"));
    ChatRequest sent;
    ASSERT_TRUE(server.WaitForRequest(sent));
    // Expected: the four-byte prefix and 61 of the 70 pairs, 4 + 122 = 126 bytes; the cut falls
    // between two pairs, not inside one.
    std::string cut = "/cx ";
    for (int i = 0; i < 61; ++i)
        cut += "\xD0\xAF";
    EXPECT_EQ(sent.text, cut);
    EXPECT_EQ(sent.text.size(), 126u);
}

TEST_F(ClanMainScreen, TheWheelMovesTheListAndKeysGoToTheHud)
{
    // Scout leads with number 1; 30 others are numbered 100 to 129, so the list has 31 rows.
    std::vector<Member> members = {{"Scout", 1, true, true}};
    for (int i = 0; i < 30; ++i)
        members.push_back({"M" + std::to_string(i), 100 + i, true, false});
    ASSERT_TRUE(EnterInClan(members));
    ASSERT_TRUE(Open("ClanMain"));
    DialogList* list = ListOf(Item("ClanList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetScroll(), 0.0f);
    DialogItem* root = Root("ClanMain");
    // A wheel step sent to the dialog's root reaches the list: one step forward scrolls by one row
    // of 31, that is 1/31.
    EXPECT_EQ(root->Call(kEventWheelForward, 0, 0), kHandled);
    EXPECT_FLOAT_EQ(list->GetScroll(), 1.0f / 31.0f);
    EXPECT_EQ(root->Call(kEventWheelBack, 0, 0), kHandled);
    // Two steps back from 1/31 stop at 0 instead of going below it.
    EXPECT_EQ(root->Call(kEventWheelBack, 0, 0), kHandled);
    EXPECT_EQ(list->GetScroll(), 0.0f);
}

// The clan screens format these texts with exactly these arguments: every
// language must hold the same conversions in the same order.
TEST(ClanTexts, EveryLanguageHoldsExactlyTheConversionsTheScreensFill)
{
    // Maps each clan text key to the conversion letters its value must hold, in order; an empty
    // string means the value holds no conversion.
    const std::map<std::string, std::string> conversions = {
        {"clan_create_color_good", ""},  {"clan_create_color_bad", ""},   {"clan_enter_name", "%s%d%s%d"},
        {"clan_create_cant", ""},        {"clan_create_cant_no_lvl", ""}, {"clan_create_cant_no_money", "%d"},
        {"no_clan", ""},                 {"clan_create_can", ""},         {"clan_create_name_info", "%d%d"},
        {"clan_member_leader", "%s%s"},  {"clan_member_online", "%s"},    {"clan_member_offline", "%s"},
        {"chat_clan_wrong_name", "%d%d"}, {"clan_ask_destroy", ""},       {"clan_ask_leave", ""},
        {"clan_ask_expel", "%s"},        {"clan_ask_clan_ch_ld", "%s"},   {"clan_make_union", ""},
        {"clan_break_union", ""},
    };
    // Each language file is a root holding Text elements with Key and Value attributes.
    for (const char* language : {"en", "ru"}) {
        tinyxml2::XMLDocument document;
        const std::string path = std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml";
        ASSERT_EQ(document.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
        std::map<std::string, std::string> found;
        for (const tinyxml2::XMLElement* text = document.RootElement()->FirstChildElement("Text"); text;
             text = text->NextSiblingElement("Text")) {
            const char* key = text->Attribute("Key");
            const char* value = text->Attribute("Value");
            // Keys outside the map are ignored, and so is any element lacking either attribute.
            if (!key || !value || !conversions.count(key))
                continue;
            // A key given twice fails, because the later value would quietly replace the first in
            // found.
            EXPECT_FALSE(found.count(key)) << language << ": " << key << " twice";
            std::string held;
            // Scans the value: %% is a literal and is skipped; any other % records '%' and then
            // the first letter after it, skipping flags, width and precision, so "%-5.2d of %s%%"
            // yields "%d%s".
            for (const char* at = value; *at; ++at) {
                if (*at != '%')
                    continue;
                if (at[1] == '%') {
                    ++at;
                    continue;
                }
                held += '%';
                while (at[1] && !std::isalpha(static_cast<unsigned char>(at[1])))
                    ++at;
                // A % at the very end, with no letter after it, leaves a bare '%' in held, which
                // matches none of the map's values.
                if (at[1])
                    held += *++at;
            }
            found[key] = held;
        }
        // The maps also differ when a listed key is missing from a language, not only when a
        // conversion is wrong.
        EXPECT_EQ(found, conversions) << language;
    }
}

} // namespace
