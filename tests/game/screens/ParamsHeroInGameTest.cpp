// The hero parameters screen and the premium purchase in game against the
// test server.

#include "game/client/ConsoleCommands.h"
#include "tests/game/screens/ParamsHeroFixture.h"

#include <gtest/gtest.h>

namespace game::testing {

// The hero enters with 3 free points and shield 0, so the screen shows 3 free points and shield 0.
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
    // After four presses 3 points moved and the fourth found none, so 0 are left and the preview
    // reads "0 + 3". One "-" gives 1 back and leaves "0 + 2".
    EXPECT_EQ(Shown({"ParamsPoint"}), "0");
    EXPECT_TRUE(Skill("SkillShield").starts_with("0 + 3 = ")) << Skill("SkillShield");
    Press("SkillShieldDec");
    EXPECT_EQ(Shown({"ParamsPoint"}), "1");
    EXPECT_TRUE(Skill("SkillShield").starts_with("0 + 2 = ")) << Skill("SkillShield");
    // The preview leaves the hero as it was.
    EXPECT_EQ(TheHero()->GetParam(Hero::kShield), 0.0);

    // "Apply" sends the pending points: only the shield's bit in `added`, 2 in its first value, 0
    // in `value`, and nothing removed.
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

    // The server's answer brings the hero with the points applied; the screen now shows 1 free
    // point and shield 2. The single apply message proves the second "Apply" sent nothing.
    ChangeHero(1, 2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown({"ParamsPoint"}), "1");
    EXPECT_EQ(Skill("SkillShield"), "2");
    EXPECT_EQ(server.MessagesWithId(ApplyParamsRequest::kId).size(), 1u);
}

TEST_F(ParamsHeroInGame, BuyingBackUsesFreePointsOrRegls)
{
    HeroValues values;
    // Shield 5, other attributes 0, and 10 regls. A buy-back costs 30, so one paid from regls is
    // refused with a chat line and nothing moves.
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
    // The first press spends the free buy-back. The second is refused without a chat line, so the
    // line count stays the same. The points show as "0+1", and the shield preview as "5 - 1".
    Press("SkillShieldDec", 2);
    EXPECT_EQ(client().interface.chatStore.GetLines().size(), lines);
    EXPECT_EQ(Shown({"ParamsPoint"}), "0+1");
    EXPECT_EQ(Shown({"ParamsPointFree"}), "0");
    EXPECT_TRUE(Skill("SkillShield").starts_with("5 - 1 = ")) << Skill("SkillShield");
    // Regls show plain while the buy-back is free.
    EXPECT_EQ(Shown({"HeroMoneyEx"}), "10");

    // The buy-back is sent as a removal: the shield's bit in `removed` with 1, and nothing added.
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
    // All four attributes at 255 raise the cap. Of 60 presses, 45 land and the shield stops at
    // 300. Of 10 weapon presses, 5 land and it stops at 255. 100 - 45 - 5 leaves 50 free points.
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
    // Shield 256 is above 255, so the cap is raised. The buy-back costs 30 regls, and 100 - 30
    // shows 70.
    values.attributes = {256, 0, 0, 0};
    values.secondMoney = 100;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    // Bought back to 255 the cap would no longer be raised.
    Press("SkillShieldDec");
    EXPECT_TRUE(Skill("SkillShield").starts_with("256 - 1 = ")) << Skill("SkillShield");
    // The preview keeps the hero at 256: bought back to 255, the cap would drop.
    EXPECT_EQ(TheHero()->GetParam(Hero::kShield), 256.0);
    EXPECT_EQ(Shown({"HeroMoneyEx"}), "70");
    // The regls text carries this colour markup when the buy-back is paid from regls.
    EXPECT_NE(Source({"HeroMoneyEx"}).find("\\c<255 150 150>"), std::string::npos);
}

TEST_F(ParamsHeroInGame, TheHeroesValuesShowAsTheServerSentThem)
{
    HeroValues values;
    // Crime -5 shows the ranger status with the value 5 after the slash. Premium 61 minutes rounds
    // up to 2 hours.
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

    // Experience 150 lies past the threshold 42: level 2 and (150 - 42) / 217 = 49.77%. A skill
    // with no value sent shows "".
    EXPECT_EQ(Shown({"Skill", "ExpGroup1", "SkillMissile"}), "2(49.77%)");
    EXPECT_EQ(Shown({"Skill", "ExpGroup1", "SkillBullet"}), "");
    // Beyond the table's last threshold: the last level, complete.
    EXPECT_EQ(Shown({"Skill", "ExpGroup2", "SkillBulletEng"}), "180(100.00%)");
    EXPECT_EQ(Shown({"HeroLevel"}), "1(24.76%)");

    // The trade skills' bars: percentages held to 0..1.
    auto* precision = dynamic_cast<DialogProgress*>(Part({"Precision"}));
    // The trade skills hold one skill per byte: 45 in the low byte gives 0.45, and 200 in the next
    // byte gives 2.0, held to 1.0.
    auto* trade = dynamic_cast<DialogProgress*>(Part({"Trade"}));
    ASSERT_NE(precision, nullptr);
    ASSERT_NE(trade, nullptr);
    EXPECT_FLOAT_EQ(precision->GetValue(), 0.45f);
    EXPECT_FLOAT_EQ(trade->GetValue(), 1.0f);

    // The weapon pages take turns.
    EXPECT_TRUE(Visible(Part({"Skill", "ExpGroup1"})));
    EXPECT_FALSE(Visible(Part({"Skill", "ExpGroup2"})));
    // "MoreSkillExp" swaps which weapon page is visible.
    Click(Part({"MoreSkillExp"}));
    EXPECT_FALSE(Visible(Part({"SkillTexts", "ExpGroup1"})));
    EXPECT_TRUE(Visible(Part({"Skill", "ExpGroup2"})));
}

TEST_F(ParamsHeroInGame, ThePanelSlidesInAndOutAndGivesWayToTheRobotScreen)
{
    ASSERT_TRUE(EnterWith(HeroValues()));
    ASSERT_TRUE(OpenHero());
    // An empty path names the panel itself. It opens to the right of its resting x 420 and slides
    // in.
    DialogItem* panel = Part({});
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->x, 420);
    ASSERT_TRUE(FramesUntil([&] { return panel->x == 420; }));
    auto* heroButton = ItemOf("Game", {"HeroParams"})->AsButton();
    EXPECT_EQ(heroButton->GetState(), DialogButton::kChecked);

    // Toggled off, the panel slides out and the dialog closes only afterwards. The HUD button
    // loses its checked state.
    ToggleHeroParams(dialogs());
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsHero"); }));
    EXPECT_NE(heroButton->GetState(), DialogButton::kChecked);
    ToggleHeroParams(dialogs());
    ASSERT_TRUE(dialogs().IsOpen("ParamsHero"));

    // The hero screen stays open while it slides out, and the robot screen opens once it has gone.
    SwitchToRobotParams(dialogs());
    EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ParamsRobot"); }));
    EXPECT_FALSE(dialogs().IsOpen("ParamsHero"));
}

// Escape, as the main screen hands it on (to the first open dialog of its
// list, else as any key), passes the hero's panel by, with the chat input
// focused and without a focus; the HUD's hero button slides it out.
TEST_F(ParamsHeroInGame, EscapeLeavesThePanelOpenAndTheHudButtonSlidesItOut)
{
    ASSERT_TRUE(EnterWith(HeroValues()));
    ASSERT_TRUE(OpenHero());
    ASSERT_TRUE(FramesUntil([&] { return Part({})->x == 420; }));
    // Both focus states go through the same escape path. Each time the panel must still be open 50
    // frames later.
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "chat input focused" : "no focus");
        if (!focused)
            dialogs().SetFocus(0);
        EscapeAsTheMainScreenSendsIt();
        // The commands a key ran, as the main loop runs them each frame.
        ExecuteCommandBuffer();
        Frames(50);
        EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
    }
    // The HUD's hero button, not escape, slides the panel out.
    Click(ItemOf("Game", {"HeroParams"}));
    EXPECT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsHero"); }));
}

TEST_F(ParamsHeroInGame, PremiumPricesByReglsAndTheBoughtTimeShowsOnTheHeroScreen)
{
    HeroValues values;
    values.secondMoney = 35;
    ASSERT_TRUE(EnterWith(values));
    ASSERT_TRUE(OpenHero());
    // Without premium time the buy button shows and the extend text is hidden.
    EXPECT_TRUE(Visible(Part({"PremiumAccountBuy"})));
    EXPECT_FALSE(Visible(Part({"PremiumAccountExtend"})));
    Click(Part({"PremiumAccountBuy"}));
    // The button's click is a console command; it runs only when the command buffer is executed.
    ExecuteCommandBuffer();
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("PremiumAccount"); }));

    auto* list = dynamic_cast<DialogList*>(ItemOf("PremiumAccount", {"Menu", "List"}));
    auto* prices = dynamic_cast<DialogList*>(ItemOf("PremiumAccount", {"Menu", "ListPrice"}));
    DialogItem* ok = ItemOf("PremiumAccount", {"Menu", "Ok"});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(prices, nullptr);
    ASSERT_EQ(list->GetRowCount(), 6);
    ASSERT_EQ(prices->GetRowCount(), 6);
    EXPECT_EQ(list->GetRowText(1), "На 3 дня (72 часа)");
    // The hero has 35 regls: the 35-regl row and the 90-regl row carry different colour markup.
    EXPECT_EQ(prices->GetRowButton(0)->GetSourceText(), "\\c<100 250 100>35 реглов");
    EXPECT_EQ(prices->GetRowButton(1)->GetSourceText(), "\\c<250 150 150>90 реглов");
    // With no row chosen "Ok" is disabled, and clicking it sends no chat.
    EXPECT_FALSE(ok->IsEnabled());
    // Nothing chosen: nothing sent.
    Click(ok);

    // Row 1 is the three-day offer, sent as "/buypremium 3". The dialog stays open after sending.
    Click(list->GetRowButton(1));
    ASSERT_EQ(list->GetSelected(), 1);
    EXPECT_TRUE(ok->IsEnabled());
    Click(ok);
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 1));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/buypremium 3"}));
    EXPECT_TRUE(dialogs().IsOpen("PremiumAccount"));

    // 24 hours granted show as "дней: 1", and the buy button gives way to the extend text.
    GrantPremiumHours(24);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown({"PremiumAccountExtend"}), "дней: 1");
    EXPECT_TRUE(Visible(Part({"PremiumAccountExtend"})));
    EXPECT_FALSE(Visible(Part({"PremiumAccountBuy"})));
}

} // namespace game::testing
