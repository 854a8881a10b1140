// The hero parameters screen and the premium purchase in game: the hero's
// values come from the test server's messages, the points, names and
// purchases the player sends are read back by the server with the shared
// readers.

#include "game/app/StringHash.h"
#include "game/client/ChatMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Hero.h"
#include "game/screens/ParamsHeroScreen.h"
#include "game/ui/ChatStore.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::testing {
namespace {

constexpr uint32_t kShieldBit = 0x40000;
constexpr uint32_t kFreePointsBit = 0x100;
constexpr int32_t kPremiumGranted = 127;

class ParamsHeroInGame : public InGameTest {
protected:
    // The player's robot with a hero of these values; the game entered.
    bool EnterWith(const HeroValues& values)
    {
        ScriptPlayer(values);
        return EnterGame();
    }
    bool OpenHero()
    {
        return dialogs().OpenDialog("ParamsHero") && Root("ParamsHero") != nullptr;
    }

    DialogItem* Part(std::initializer_list<const char*> path)
    {
        DialogItem* item = ItemOf("ParamsHero", {"MainPanel"});
        for (const char* name : path)
            item = item ? item->FindChild(name) : nullptr;
        return item;
    }
    std::string Shown(std::initializer_list<const char*> path)
    {
        DialogItem* item = Part(path);
        return item && item->AsText() ? item->AsText()->GetShownText() : "(none)";
    }
    std::string Source(std::initializer_list<const char*> path)
    {
        DialogItem* item = Part(path);
        return item && item->AsText() ? item->AsText()->GetSourceText() : "(none)";
    }
    std::string Skill(const char* line) { return Shown({"Skill", line}); }
    static bool Visible(const DialogItem* item)
    {
        return item && (item->flags & DialogItem::kFlagHidden) == 0;
    }

    void Click(DialogItem* item)
    {
        DialogButton* button = item ? item->AsButton() : nullptr;
        ASSERT_NE(button, nullptr);
        PointerEvent pointer;
        button->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    void Press(const char* button, int times = 1)
    {
        const std::string name(button);
        const char* group = name.ends_with("Inc") ? "SkillInc" : "SkillDec";
        for (int i = 0; i < times; ++i)
            Click(Part({group, button}));
    }

    // 103 for the hero: free points (raw 8 bits) and shield (plain 16).
    void ChangeHero(uint8_t freePoints, uint16_t shield)
    {
        EntityChangedMessage changed;
        changed.entityId = kHero;
        netkit::BitStream fields;
        fields.Write(freePoints);
        fields.Write(shield);
        netkit::BitStream out;
        changed.Write(out, kFreePointsBit | kShieldBit, 0, &fields);
        server.Send(out, address);
    }
    void SetHeroVariable(const char* name, int32_t value)
    {
        VariableChangedMessage variable;
        variable.entityId = kHero;
        variable.nameHash = StringHash(name);
        variable.value = value;
        Send(variable);
    }
    // The server's system message 127: premium time granted in hours.
    void GrantPremiumHours(int32_t hours)
    {
        ChatLineMessage message;
        message.senderId = kRobot;
        message.line.kind = ChatMessage::kSystem;
        message.line.channel = 3;
        message.line.systemCode = kPremiumGranted;
        message.line.systemA = hours;
        Send(message);
    }

    std::vector<std::string> ChatSent(uint8_t channel) const
    {
        std::vector<std::string> lines;
        for (const GameTestServer::Message& message : server.MessagesWithId(ChatRequest::kId)) {
            ChatRequest request;
            if (message.Read(request) && request.channel == channel)
                lines.push_back(request.text);
        }
        return lines;
    }
    bool ChatShows(const std::string& text)
    {
        for (const ChatStore::Line& line : client().interface.chatStore.GetLines()) {
            if (line.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    Hero* TheHero() { return static_cast<Hero*>(Find(kHero)); }
};

} // namespace

TEST_F(ParamsHeroInGame, SpentPointsPreviewThenApplySendsTheShieldAndTheServersAnswerShows)
{
    HeroValues values;
    values.freePoints = 3;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    EXPECT_EQ(Shown({"ParamsPoint"}), "3");
    EXPECT_EQ(Skill("SkillShield"), "0");

    // The fourth "+" finds no free point left; "-" takes one back.
    Press("SkillShieldInc", 4);
    EXPECT_EQ(Shown({"ParamsPoint"}), "0");
    EXPECT_TRUE(Skill("SkillShield").starts_with("0 + 3 = ")) << Skill("SkillShield");
    Press("SkillShieldDec");
    EXPECT_EQ(Shown({"ParamsPoint"}), "1");
    EXPECT_TRUE(Skill("SkillShield").starts_with("0 + 2 = ")) << Skill("SkillShield");
    // The preview leaves the hero as it was.
    EXPECT_EQ(TheHero()->GetParam(Hero::kShield), 0.0);

    Click(Part({"Apply"}));
    ApplyParamsRequest applied;
    ASSERT_TRUE(server.WaitForRequest(applied));
    EXPECT_EQ(applied.added.Mask(), kShieldBit);
    EXPECT_EQ(applied.added.values[0], 2);
    EXPECT_EQ(applied.added.value, 0);
    EXPECT_EQ(applied.removed.Mask(), 0u);
    // Nothing pending: "Apply" again sends nothing.
    EXPECT_EQ(Shown({"ParamsPoint"}), "3");
    Click(Part({"Apply"}));

    ChangeHero(1, 2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown({"ParamsPoint"}), "1");
    EXPECT_EQ(Skill("SkillShield"), "2");
    EXPECT_EQ(server.MessagesWithId(ApplyParamsRequest::kId).size(), 1u);
}

TEST_F(ParamsHeroInGame, BuyingBackUsesFreePointsOrRegls)
{
    HeroValues values;
    values.attributes = {5, 0, 0, 0};
    values.secondMoney = 10;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    EXPECT_FALSE(Visible(Part({"ParamsPointFree"})));
    EXPECT_FALSE(Visible(Part({"ParamsPointFreeImage"})));

    // 10 regls do not pay the price of 30.
    Press("SkillShieldDec");
    EXPECT_TRUE(ChatShows("Не достаточно реглов"));
    EXPECT_EQ(Shown({"ParamsPoint"}), "0");

    // One free buy-back: the second is refused without a word.
    SetHeroVariable("free_re_sp", 1);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Visible(Part({"ParamsPointFree"})));
    EXPECT_EQ(Shown({"ParamsPointFree"}), "1");
    const size_t lines = client().interface.chatStore.GetLines().size();
    Press("SkillShieldDec", 2);
    EXPECT_EQ(client().interface.chatStore.GetLines().size(), lines);
    EXPECT_EQ(Shown({"ParamsPoint"}), "0+1");
    EXPECT_EQ(Shown({"ParamsPointFree"}), "0");
    EXPECT_TRUE(Skill("SkillShield").starts_with("5 - 1 = ")) << Skill("SkillShield");
    // Regls show plain while the buy-back is free.
    EXPECT_EQ(Shown({"HeroMoneyEx"}), "10");

    Click(Part({"Apply"}));
    ApplyParamsRequest applied;
    ASSERT_TRUE(server.WaitForRequest(applied));
    EXPECT_EQ(applied.added.Mask(), 0u);
    EXPECT_EQ(applied.removed.Mask(), kShieldBit);
    EXPECT_EQ(applied.removed.values[0], 1);
}

TEST_F(ParamsHeroInGame, RaisedCapLetsAttributesReach300ButTheWeaponSkillStopsAt255)
{
    HeroValues values;
    values.freePoints = 100;
    values.weapon = 250;
    values.attributes = {255, 255, 255, 255};
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    Press("SkillShieldInc", 60);
    Press("SkillWeaponInc", 10);
    EXPECT_TRUE(Skill("SkillShield").starts_with("255 + 45 = ")) << Skill("SkillShield");
    EXPECT_EQ(Skill("SkillWeapon"), "250 + 5 = 255");
    EXPECT_EQ(Shown({"ParamsPoint"}), "50");
}

TEST_F(ParamsHeroInGame, APreviewBelowTheRaisedCapPutsTheAttributeBackWhole)
{
    HeroValues values;
    values.attributes = {256, 0, 0, 0};
    values.secondMoney = 100;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    // Bought back to 255 the cap would no longer be raised.
    Press("SkillShieldDec");
    EXPECT_TRUE(Skill("SkillShield").starts_with("256 - 1 = ")) << Skill("SkillShield");
    EXPECT_EQ(TheHero()->GetParam(Hero::kShield), 256.0);
    EXPECT_EQ(Shown({"HeroMoneyEx"}), "70");
    EXPECT_NE(Source({"HeroMoneyEx"}).find("\\c<255 150 150>"), std::string::npos);
}

TEST_F(ParamsHeroInGame, TheHeroesValuesShowAsTheServerSentThem)
{
    HeroValues values;
    values.crime = -5;
    values.premiumMinutes = 61;
    values.weaponSkills = {{0, 150.0f}, {1, 41.0f}, {8, 1.0e15f}};
    values.tradeSkills = 45u | (200u << 8);
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());

    const std::string ranger = dialogs().GetLocalization().Get("params_hero_status_ranger");
    EXPECT_EQ(Shown({"HeroCrimeStatus"}), ranger + "/ 5");
    EXPECT_NE(Source({"HeroCrimeStatus"}).find("\\c<250 250 100>"), std::string::npos);
    EXPECT_EQ(Shown({"PremiumAccountExtend"}), "часов: 2");
    EXPECT_TRUE(Visible(Part({"PremiumAccount"})));
    EXPECT_FALSE(Visible(Part({"PremiumAccountBuy"})));

    EXPECT_EQ(Shown({"Skill", "ExpGroup1", "SkillMissile"}), "2(49.77%)");
    EXPECT_EQ(Shown({"Skill", "ExpGroup1", "SkillBullet"}), "");
    // Beyond the table's last threshold: the last level, complete.
    EXPECT_EQ(Shown({"Skill", "ExpGroup2", "SkillBulletEng"}), "180(100.00%)");
    EXPECT_EQ(Shown({"HeroLevel"}), "1(24.76%)");

    // The trade skills' bars: percentages held to 0..1.
    auto* precision = dynamic_cast<DialogProgress*>(Part({"Precision"}));
    auto* trade = dynamic_cast<DialogProgress*>(Part({"Trade"}));
    ASSERT_NE(precision, nullptr);
    ASSERT_NE(trade, nullptr);
    EXPECT_FLOAT_EQ(precision->GetValue(), 0.45f);
    EXPECT_FLOAT_EQ(trade->GetValue(), 1.0f);

    // The weapon pages take turns.
    EXPECT_TRUE(Visible(Part({"Skill", "ExpGroup1"})));
    EXPECT_FALSE(Visible(Part({"Skill", "ExpGroup2"})));
    Click(Part({"MoreSkillExp"}));
    EXPECT_FALSE(Visible(Part({"SkillTexts", "ExpGroup1"})));
    EXPECT_TRUE(Visible(Part({"Skill", "ExpGroup2"})));
}

TEST_F(ParamsHeroInGame, RenamingSendsTheChatCommandAndAnEmptyNameNothing)
{
    ASSERT_TRUE(EnterWith(HeroValues()));
    ASSERT_TRUE(OpenHero());
    DialogItem* panel = Part({"ChangeName"});
    EXPECT_FALSE(Visible(panel));
    Click(Part({"HeroName"}));
    ASSERT_TRUE(Visible(panel));
    EXPECT_EQ(dialogs().focusedId, panel->FindChild("EditText")->id);

    Click(panel->FindChild("Ok"));
    EXPECT_TRUE(Visible(panel));
    panel->FindChild("EditText")->AsTextField()->SetText("Bob");
    Click(panel->FindChild("Ok"));
    EXPECT_FALSE(Visible(panel));
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 1));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/chname Bob"}));

    // A name of format signs goes as it is.
    Click(Part({"HeroNameAlias"}));
    DialogItem* alias = Part({"ChangeAlias"});
    alias->FindChild("EditText")->AsTextField()->SetText("%s%n");
    Click(alias->FindChild("Ok"));
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 2));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/chname Bob", "/chalias %s%n"}));
}

TEST_F(ParamsHeroInGame, ThePanelSlidesInAndOutAndGivesWayToTheRobotScreen)
{
    ASSERT_TRUE(EnterWith(HeroValues()));
    ASSERT_TRUE(OpenHero());
    DialogItem* panel = Part({});
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->x, 420);
    ASSERT_TRUE(FramesUntil([&] { return panel->x == 420; }));
    auto* heroButton = ItemOf("Game", {"HeroParams"})->AsButton();
    EXPECT_EQ(heroButton->GetState(), DialogButton::kChecked);

    ToggleHeroParams(dialogs());
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsHero"); }));
    EXPECT_NE(heroButton->GetState(), DialogButton::kChecked);
    ToggleHeroParams(dialogs());
    ASSERT_TRUE(dialogs().IsOpen("ParamsHero"));

    SwitchToRobotParams(dialogs());
    EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ParamsRobot"); }));
    EXPECT_FALSE(dialogs().IsOpen("ParamsHero"));
}

TEST_F(ParamsHeroInGame, PremiumPricesByReglsAndTheBoughtTimeShowsOnTheHeroScreen)
{
    HeroValues values;
    values.secondMoney = 35;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    EXPECT_TRUE(Visible(Part({"PremiumAccountBuy"})));
    EXPECT_FALSE(Visible(Part({"PremiumAccountExtend"})));
    Click(Part({"PremiumAccountBuy"}));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("PremiumAccount"); }));

    auto* list = dynamic_cast<DialogList*>(ItemOf("PremiumAccount", {"Menu", "List"}));
    auto* prices = dynamic_cast<DialogList*>(ItemOf("PremiumAccount", {"Menu", "ListPrice"}));
    DialogItem* ok = ItemOf("PremiumAccount", {"Menu", "Ok"});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(prices, nullptr);
    ASSERT_EQ(list->GetRowCount(), 6);
    ASSERT_EQ(prices->GetRowCount(), 6);
    EXPECT_EQ(list->GetRowText(1), "На 3 дня (72 часа)");
    EXPECT_EQ(prices->GetRowButton(0)->GetSourceText(), "\\c<100 250 100>35 реглов");
    EXPECT_EQ(prices->GetRowButton(1)->GetSourceText(), "\\c<250 150 150>90 реглов");
    EXPECT_FALSE(ok->IsEnabled());
    // Nothing chosen: nothing sent.
    Click(ok);

    Click(list->GetRowButton(1));
    ASSERT_EQ(list->GetSelected(), 1);
    EXPECT_TRUE(ok->IsEnabled());
    Click(ok);
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 1));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/buypremium 3"}));
    EXPECT_TRUE(dialogs().IsOpen("PremiumAccount"));

    GrantPremiumHours(24);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown({"PremiumAccountExtend"}), "дней: 1");
    EXPECT_TRUE(Visible(Part({"PremiumAccountExtend"})));
    EXPECT_FALSE(Visible(Part({"PremiumAccountBuy"})));
}

} // namespace game::testing
