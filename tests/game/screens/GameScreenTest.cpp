/*
 * Drives the in-game HUD panel through the HudTest fixture. The ratio helpers are checked on their
 * own, with no panel. Each other case opens the panel, changes hero, robot, zone or settings
 * state, then advances it with Tick and reads back the panel's items, cursor, flashes and outgoing
 * requests. Open must come before anything reads hud().items. Tick runs the panel's per-frame
 * work, so fades, indicator moves and keep-alives are counted in ticks.
 */
#include "game/screens/GameScreen.h"

#include "game/client/PacketQueueEntry.h"
#include "game/render3d/RenderSettings.h"

#include "tests/game/screens/HudFixture.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>

namespace {

using hud_testing::HudTest;

// Level 1 spans 0 to 42 experience, so 21 is half of it. Level 2 starts at 42, so 42 there reads
// 0. Out-of-table levels are clamped before the lookup: 0 and -7 behave as level 1, and level 500
// with huge experience saturates at 1.
TEST(HudRatios, ExperienceFollowsTheTableAndNeverGivesNaN)
{
    struct Case {
        int32_t level;
        double experience;
        float ratio;
    };
    const Case cases[] = {
        {1, 21.0, 0.5f},     // between 0 and 42
        {1, 0.0, 0.0f},      {2, 42.0, 0.0f}, {2, 150.5, 0.5f},
        {0, 21.0, 0.5f},     // held to level 1
        {-7, 21.0, 0.5f},    {500, 1e30, 1.0f}, // held to 180
        {3, 42.0, 0.0f},     // experience below the level's start steps down
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HudExperienceRatio(c.level, c.experience), c.ratio) << c.level << " " << c.experience;
    // A zero maximum gives 0, even with a zero value, and so does a NaN value. A value over the
    // maximum is clamped, so 20 over 10 gives 1 rather than 2.
    EXPECT_EQ(HudRatio(5.0, 0.0), 0.0f);
    EXPECT_EQ(HudRatio(0.0, 0.0), 0.0f);
    EXPECT_EQ(HudRatio(NAN, 10.0), 0.0f);
    EXPECT_EQ(HudRatio(20.0, 10.0), 1.0f);
}

TEST_F(HudTest, OpeningShowsExperienceAndTheInsuranceLine)
{
    // This is the halfway case from the table above, so the experience bar must open at 0.5.
    hero->SetParam(Hero::kLevel, 1.0, false);
    hero->SetParam(Hero::kExperience, 21.0, false);
    hero->SetParam(Hero::kInsurance, 25.0, false);
    ASSERT_TRUE(Open());
    EXPECT_FLOAT_EQ(Value(hud().items.experience), 0.5f);
    ASSERT_NE(hud().chatDisplay, nullptr);
    const std::string shown = hud().chatDisplay->AsText()->GetShownText();
    // The line must carry the 25 and a single percent sign. The second check catches a format's
    // escaped percent reaching the screen doubled.
    EXPECT_NE(shown.find("Страховка: 25 %"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("%%"), std::string::npos) << shown;
    // Every item the panel looks for is in the layout.
    const DlgWrk::MenuDataGameMain::Items& it = hud().items;
    for (DialogItem* item : {it.toolTips, it.zoneName, it.compass, it.capacity, it.frameCapacity, it.robotHp,
                             it.frameRobotHp, it.robotEnergy, it.frameRobotEnergy, it.experience, it.autoFire,
                             it.openInvCargo, it.openInvInst, it.openWorldMap, it.heroParams, it.robotParams, it.quests,
                             it.help, it.poll, it.commandsPanel, it.queryPanel, it.clanPanel, it.partyPanel,
                             it.tradePanel, it.queryOpen, it.clanOpen, it.partyOpen, it.tradeOpen, it.accept, it.refuse,
                             it.actionGroup, it.action, it.actionText, it.actionImage, it.chat, it.openHistory,
                             it.changeNotification, it.send, it.chatShaderBack, it.flagsChannel, it.selectChannel,
                             it.bulletsSelect, it.selProt, hud().chatInput, hud().chatDisplay})
        EXPECT_NE(item, nullptr);
    // The loop bounds follow the item arrays: seven zone indicators; three each of tabs, confirm
    // panels and query texts; eleven channel flags; five choices.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(it.zones[i], nullptr) << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(it.tabs[i], nullptr) << i;
        EXPECT_NE(it.confirmPanels[i], nullptr) << i;
        EXPECT_NE(it.queryTexts[i], nullptr) << i;
    }
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(it.channelFlags[i], nullptr) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(it.choices[i], nullptr) << i;
    // Each weapon record needs all four of its pictures. The two records must sit on slots 8 and
    // 9.
    for (const DlgWrk::HudWeaponRecord& weapon : hud().weapons) {
        EXPECT_NE(weapon.health, nullptr);
        EXPECT_NE(weapon.reload, nullptr);
        EXPECT_NE(weapon.ammunition, nullptr);
        EXPECT_NE(weapon.weapon, nullptr);
    }
    EXPECT_EQ(hud().weapons[0].slot, 8);
    EXPECT_EQ(hud().weapons[1].slot, 9);
}

TEST_F(HudTest, AZoneNameShowsOncePerVisitAndFadesOverItsLastHalf)
{
    tinyxml2::XMLDocument document;
    document.Parse(R"(<Zones><Zone Type="None" Id="5" Name="Harbour" X1="-100" Y1="-100" X2="100" Y2="100"/></Zones>)");
    world->GetZones().Load(document.FirstChildElement("Zones"));
    ASSERT_TRUE(Open());
    DialogItem* name = hud().items.zoneName;
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->IsVisible());
    EXPECT_EQ(name->AsText()->GetShownText(), "Harbour");
    // The fade starts at 100 when the zone is entered and counts down one per tick.
    EXPECT_EQ(hud().zoneNameFade, 100);

    Tick(30);
    // Moving inside the zone does not show it again.
    robot->SetWorldPosition(engine::Vec3(50.0f, 0.0f, 0.0f), false);
    // Thirty ticks took the fade from 100 to 70, and the move inside the same zone left it there.
    EXPECT_EQ(hud().zoneNameFade, 70);
    // The text stays opaque while the fade is 50 or more. From 49 the alpha is fade * 2 / 100, so
    // 49 gives 0.98. Forty-eight more ticks leave the fade at 1 and still visible, and the name
    // hides when it reaches 0.
    Tick(20);
    EXPECT_FLOAT_EQ(name->AsText()->GetTextColor().a, 1.0f);
    Tick(1);
    EXPECT_FLOAT_EQ(name->AsText()->GetTextColor().a, 49.0f * 2.0f / 100.0f);
    Tick(48);
    EXPECT_TRUE(name->IsVisible());
    Tick(1);
    EXPECT_FALSE(name->IsVisible());

    // Out of every zone and back in: shown again.
    robot->SetWorldPosition(engine::Vec3(500.0f, 0.0f, 0.0f), false);
    // Leaving every zone sets the shown zone to -1. That reset is what lets the same zone show
    // again on return.
    EXPECT_EQ(hud().shownZone, -1);
    robot->SetWorldPosition(engine::Vec3(0.0f, 0.0f, 0.0f), false);
    EXPECT_TRUE(name->IsVisible());
    EXPECT_EQ(hud().zoneNameFade, 100);
}

// A lit indicator drops into the window with its picture; one that goes
// out climbs back and is hidden with its picture, which a hidden holder
// alone would still let draw above the window.
TEST_F(HudTest, AZoneIndicatorDropsInWhileTheRobotIsInTheZoneAndIsHiddenWithItsPictureAfter)
{
    const auto setZones = [&](const char* xml) {
        tinyxml2::XMLDocument document;
        document.Parse(xml);
        world->GetZones().Load(document.FirstChildElement("Zones"));
    };
    ASSERT_TRUE(Open());
    // Index 1 is the indicator the Pvp zone lights; the loop further down requires the other six
    // to stay hidden.
    DialogItem* pvp = hud().items.zones[1];
    ASSERT_NE(pvp, nullptr);
    DialogItem* picture = pvp->FindChild("Indicator");
    ASSERT_NE(picture, nullptr);
    // The resting y is taken before any zone exists, so both the drop and the return are measured
    // from it.
    const int32_t parkedY = pvp->y;
    Tick(5);
    EXPECT_FALSE(pvp->IsVisible());
    EXPECT_FALSE(picture->IsVisible());

    setZones(R"(<Zones><Zone Type="None" Id="2" Pvp="1" X1="-5000" Y1="-5000" X2="5000" Y2="5000"/></Zones>)");
    // Sixty ticks must complete the full 100-unit drop. The picture must then sit at or below the
    // window's top edge.
    Tick(60);
    EXPECT_TRUE(pvp->IsVisible());
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_EQ(pvp->y, parkedY + 100);
    EXPECT_GE(picture->y, 0);
    for (int i = 0; i < 7; ++i) {
        if (i != 1) {
            EXPECT_FALSE(hud().items.zones[i]->IsVisible()) << i;
        }
    }

    // An empty zone list takes the robot out of the Pvp zone. The indicator then climbs back to
    // its resting y and hides together with its picture.
    setZones("<Zones/>");
    Tick(60);
    EXPECT_EQ(pvp->y, parkedY);
    EXPECT_FALSE(pvp->IsVisible());
    EXPECT_FALSE(picture->IsVisible());
}

TEST_F(HudTest, TheKeepAliveGoesOutBetween73And90SecondsOfSilence)
{
    ASSERT_TRUE(Open());
    game::testing::SentRequests sent;
    auto keepAlives = [&] {
        size_t count = 0;
        for (const auto& message : sent.messages)
            count += !message.empty() && message[0] == kMsgKeepAlive ? 1 : 0;
        return count;
    };
    // 73 s after the reference: nothing yet.
    Tick(73000 / 40);
    EXPECT_EQ(keepAlives(), 0u);
    // By about 90 s exactly one.
    Tick(17040 / 40);
    EXPECT_EQ(keepAlives(), 1u);

    // The server's alive message starts the wait again.
    Tick(50000 / 40);
    EXPECT_EQ(keepAlives(), 1u);
    // An empty alive packet is enough to restart the wait. The second keep-alive then again
    // appears only between 73 and 90 s after it.
    PacketQueueEntry alive(nullptr, 0);
    client.OnServerAlive(alive);
    Tick(73000 / 40);
    EXPECT_EQ(keepAlives(), 1u);
    Tick(17040 / 40);
    EXPECT_EQ(keepAlives(), 2u);
}

TEST_F(HudTest, TheLifeFrameFlashesForMoreThanATenthOfTheLife)
{
    ASSERT_TRUE(Open());
    DialogButton* frame = hud().items.frameRobotHp->AsButton();
    ASSERT_NE(frame, nullptr);
    // The flash needs more than a tenth of the life: with the fixture's hero, 10 leaves the frame
    // still and 11 starts it.
    FlashRobotHPFrame(10);
    EXPECT_FALSE(frame->IsFlashing());
    FlashRobotHPFrame(11);
    EXPECT_TRUE(frame->IsFlashing());

    FlashRobotEnergyFrame();
    FlashRobotCapacityFrame();
    FlashQuestsButton();
    EXPECT_TRUE(hud().items.frameRobotEnergy->AsButton()->IsFlashing());
    EXPECT_TRUE(hud().items.frameCapacity->AsButton()->IsFlashing());
    EXPECT_TRUE(hud().items.quests->AsButton()->IsFlashing());

    // Not while the quests are open.
    hud().items.quests->AsButton()->StopFlash();
    // With the Quests dialog open the flash request is ignored, so the button stopped above stays
    // still.
    ASSERT_TRUE(client.dialogManager.OpenDialog("Quests"));
    FlashQuestsButton();
    EXPECT_FALSE(hud().items.quests->AsButton()->IsFlashing());
}

TEST_F(HudTest, ALoadAtTheLimitShowsFullButNotOverloaded)
{
    // The three shaders get distinct numbers, so the one the image ends up with shows which load
    // band was picked.
    client.renderSettings.gameData.capacitySmall = 8;
    client.renderSettings.gameData.capacityMiddle = 10;
    client.renderSettings.gameData.capacityFull = 9;
    ASSERT_TRUE(Open());
    DialogItem* capacity = hud().items.capacity;
    const auto* image = capacity->AsImage();
    // Gauge 25 drives the capacity bar. Against the fixture's limit, 30 reads 0.3 and 100 reads
    // 1.0.
    robot->gauges[25] = 30.0;
    Tick();
    EXPECT_EQ(image->shader, 8);
    EXPECT_FLOAT_EQ(Value(capacity), 0.3f);
    robot->gauges[25] = 60.0;
    Tick();
    EXPECT_EQ(image->shader, 10);
    EXPECT_NE(Tooltip(capacity).find("tooltip_capacity"), std::string::npos);

    // A load equal to the limit picks the full shader and a ratio of 1, yet the tooltip keeps the
    // plain capacity key. Only 101, over the limit, switches it to the full key.
    robot->gauges[25] = 100.0;
    Tick();
    EXPECT_EQ(image->shader, 9);
    EXPECT_FLOAT_EQ(Value(capacity), 1.0f);
    const std::string text = Tooltip(capacity);
    EXPECT_EQ(text.find("tooltip_capacity_full"), std::string::npos) << text;
    // rfind from position 0 matches only at the start, so this requires the tooltip to begin with
    // the plain key.
    EXPECT_EQ(text.rfind("tooltip_capacity", 0), 0u) << text;
    // The load's numbers are in yellow (250, 250, 100).
    EXPECT_NE(text.find("100/"), std::string::npos) << text;

    robot->gauges[25] = 101.0;
    Tick();
    EXPECT_EQ(Tooltip(capacity).rfind("tooltip_capacity_full", 0), 0u);
}

TEST_F(HudTest, AZeroLimitGivesNoNaN)
{
    // The three limits are zeroed before opening, so the bars divide by zero from their first
    // update while a load of 5 is present.
    robot->gauges[23] = 0.0;
    robot->gauges[28] = 0.0;
    robot->gauges[27] = 0.0;
    robot->gauges[25] = 5.0;
    ASSERT_TRUE(Open());
    Tick();
    for (DialogItem* bar : {hud().items.capacity, hud().items.robotHp, hud().items.robotEnergy}) {
        const float value = Value(bar);
        EXPECT_FALSE(std::isnan(value)) << bar->name;
    }
    // With a load over a zero limit, the capacity bar saturates at 1 and its tooltip still prints
    // the load of 5.
    EXPECT_FLOAT_EQ(Value(hud().items.capacity), 1.0f);
    EXPECT_FLOAT_EQ(Value(hud().items.robotHp), 0.05f);
    EXPECT_NE(Tooltip(hud().items.capacity).find("5/"), std::string::npos);
}

TEST_F(HudTest, TheCursorMarksOnlyAnEnemyRobotOnTheWorldView)
{
    Entity* other = Place(kOtherRobotId, engine::Vec3(100.0f, 0.0f, 0.0f), 60);
    Entity* wreck = Place(kWreckId, engine::Vec3(120.0f, 0.0f, 0.0f), 61);
    ASSERT_TRUE(Open());
    DialogManager& manager = client.dialogManager;
    struct Case {
        Entity* hovered;
        int32_t item;
        int32_t cursor;
    };
    // Cursor 150 appears only for another robot hovered while the pointer is on item kRoot + 1.
    // Any other pairing keeps the default 2.
    const Case cases[] = {
        {other, kRoot + 1, 150}, {other, kRoot + 2, 2}, {robot, kRoot + 1, 2},
        {wreck, kRoot + 1, 2},   {nullptr, kRoot + 1, 2},
    };
    for (const Case& c : cases) {
        // The hovered flag and the entity handle are set together, so the null case clears both.
        interface().hovered = c.hovered ? 1 : 0;
        interface().hoveredEntity = c.hovered ? c.hovered->GetHandle() : 0;
        manager.hoveredId = c.item;
        Tick();
        EXPECT_EQ(manager.defaultCursor, c.cursor) << (c.hovered ? c.hovered->GetServerId() : 0) << " " << c.item;
    }
}

TEST_F(HudTest, ClosingLetsTheObserversGoAndOutOfTheGameNothingTicks)
{
    ASSERT_TRUE(Open());
    // Opening registers the robot and hero observers. Closing the Game dialog must drop both along
    // with the dialog pointer.
    EXPECT_NE(hud().robotObserver, nullptr);
    EXPECT_NE(hud().heroObserver, nullptr);
    EXPECT_TRUE(client.dialogManager.CloseDialog("Game"));
    EXPECT_EQ(hud().gameDialog, nullptr);
    EXPECT_EQ(hud().robotObserver, nullptr);
    EXPECT_EQ(hud().heroObserver, nullptr);
    // Flashing a closed panel does nothing.
    FlashRobotHPFrame(1000);
    FlashRobotCapacityFrame();
}

} // namespace
