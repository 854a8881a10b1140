// The robot upgrade screen in game: the player's robot on an upgrade cell,
// its levelled qualities listed from the item in equipment slot 13, the
// choices and upgrades read by the test server, the server's answers shown.

#include "game/client/ChatMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Object.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "tests/game/screens/InventoryScreensFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kUpgradeRobotInGameUpgradeCell = 0x100;
constexpr uint32_t kUpgradeRobotInGameLevels = 30;
constexpr uint32_t kUpgradeRobotInGameOre = 31;
constexpr uint32_t kLevelsPrototype = 1411;
constexpr int32_t kHealthLevel = 1402;
constexpr int32_t kArmourPlating = 1403;
constexpr int32_t kUpgradeRobotInGameOrePrototype = 756;
constexpr uint32_t kHealthSlot = 15;
constexpr uint32_t kSpeedSlot = 16;
constexpr int32_t kComponentPicture = 300;
constexpr int32_t kMissingMark = 200;
constexpr int32_t kComponentAmount = 400;
// Where the robot parameters panel rests once slid in.
constexpr int32_t kUpgradeRobotInGamePanelX = 488;

class UpgradeRobotInGame : public inventory_testing::InventoryScreens {
protected:
    // The player's robot with its level item and three ore, standing on an
    // upgrade cell, the screen open.
    void OpenUpgrade(bool withLevels = true)
    {
        ScriptPlayer();
        if (withLevels)
            ScriptItem(kUpgradeRobotInGameLevels, kLevelsPrototype, In(kRobot, 1, 13));
        ScriptItem(kUpgradeRobotInGameOre, static_cast<uint32_t>(kUpgradeRobotInGameOrePrototype), In(kRobot, 0, 0), 3);
        ASSERT_TRUE(EnterGame());
        SetCell(kUpgradeRobotInGameUpgradeCell);
        ASSERT_TRUE(dialogs().OpenDialog("UpgradeRobot"));
        Frame();
        ASSERT_TRUE(dialogs().IsOpen("UpgradeRobot"));
    }

    void SetCell(uint32_t flags)
    {
        const auto* robot = static_cast<const Object*>(Find(kRobot));
        ASSERT_NE(robot, nullptr);
        LayerGrid& grid = client().worldManager.GetCurrentWorld()->GetLayerGrid();
        uint32_t* cell = grid.GetCellAtWorld(static_cast<int32_t>(robot->GetPosition().x),
                                             static_cast<int32_t>(robot->GetPosition().y));
        ASSERT_NE(cell, nullptr);
        *cell = flags;
    }

    DialogItem* Part(const char* name) { return ItemOf("UpgradeRobot", {name}); }
    DialogItem* RobotPanel() { return ItemOf("ParamsRobot", {"MainPanel"}); }
    bool RobotPanelIn() { return dialogs().IsOpen("ParamsRobot") && RobotPanel()->x == kUpgradeRobotInGamePanelX; }
    // The screen's Close button, whose command the main loop runs.
    void CloseUpgrade()
    {
        Click(Part("Close"));
        RunCommands();
        ASSERT_FALSE(dialogs().IsOpen("UpgradeRobot"));
    }
    std::string Shown(const char* name) { return Part(name)->AsText()->GetShownText(); }
    DialogList& List() { return *dynamic_cast<DialogList*>(Part("UpgradeList")); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List().GetRowCount(); ++i)
            rows.push_back(List().GetRowText(i));
        return rows;
    }
    // Rows take their text's height, which a test without fonts lacks: the
    // row hears the release itself.
    void Choose(int32_t row)
    {
        PointerEvent pointer;
        List().GetRowButton(row)->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }
    DialogItem* Row(int32_t offset, int32_t row) { return Local("UpgradeRobot", offset + row); }

    static RobotUpgradeDataMessage Answer(uint32_t slot, uint16_t percentage, uint16_t money1,
                                          std::vector<std::pair<int32_t, int32_t>> components,
                                          std::vector<std::pair<int32_t, int32_t>> modifiers)
    {
        RobotUpgradeDataMessage answer;
        answer.requirements.lastValue = slot;
        answer.requirements.firstValue = percentage;
        answer.requirements.secondValue = money1;
        answer.requirements.firstList = std::move(components);
        answer.requirements.secondList = std::move(modifiers);
        return answer;
    }
    void Show(const RobotUpgradeDataMessage& answer)
    {
        Send(answer);
        ASSERT_TRUE(Settle());
    }
};

} // namespace

TEST_F(UpgradeRobotInGame, TheLevelItemsQualitiesAreListedHealthFirstAndAChoiceAsksTheServer)
{
    OpenUpgrade();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Health 0/5", "Speed 0/3"}));
    EXPECT_FALSE(Part("Upgrade")->IsEnabled());
    // The parameters screen comes up with the upgrade where there is one.
    const bool declared = dialogs().GetDialogInfo("ParamsRobot") != nullptr;
    EXPECT_EQ(dialogs().IsOpen("ParamsRobot"), declared);

    Choose(1);
    RequestRobotUpgradeRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));
    EXPECT_EQ(asked.value, kSpeedSlot);
    Choose(0);
    ASSERT_TRUE(server.WaitForRequest(asked, 1));
    EXPECT_EQ(asked.value, kHealthSlot);

    // The next health level: +1 on the health counter and +10 percent on
    // another value; only the latter shows, "^" as a percent sign.
    Show(Answer(kHealthSlot, 0, 0, {{kUpgradeRobotInGameOrePrototype, 3}}, {{kHealthLevel, 1}}));
    EXPECT_EQ(Shown("Text"), " +10%");
    EXPECT_EQ(Shown("TextType"), "Health");
    EXPECT_EQ(Shown("NeedMoney"), "");
    EXPECT_EQ(Shown("NeedMoney1"), "");
    EXPECT_TRUE(Row(kComponentPicture, 0)->IsVisible());
    EXPECT_EQ(Row(kComponentAmount, 0)->AsText()->GetShownText(), "3");
    EXPECT_FALSE(Row(kMissingMark, 0)->IsVisible());
    ASSERT_TRUE(Part("Upgrade")->IsEnabled());

    Click(Part("Upgrade"));
    UpgradeRobotRequest upgrade;
    ASSERT_TRUE(server.WaitForRequest(upgrade));
    EXPECT_EQ(upgrade.value, kHealthSlot);

    // Unchoosing the row empties the answer shown.
    Choose(0);
    EXPECT_EQ(List().GetSelected(), -1);
    EXPECT_EQ(Shown("Text"), "");
    EXPECT_EQ(Shown("TextType"), "");
    EXPECT_FALSE(Row(kComponentPicture, 0)->IsVisible());
    EXPECT_FALSE(Part("Upgrade")->IsEnabled());
}

TEST_F(UpgradeRobotInGame, LevelsMultiplyTheirBonusesAndMissingComponentsAreMarked)
{
    OpenUpgrade();
    Choose(0);
    RequestRobotUpgradeRequest asked;
    ASSERT_TRUE(server.WaitForRequest(asked));

    Show(Answer(kHealthSlot, 0, 2, {{kUpgradeRobotInGameOrePrototype, 4}, {kUpgradeRobotInGameOrePrototype, 1}}, {{kArmourPlating, 2}}));
    EXPECT_EQ(Shown("Text"), " +6");
    EXPECT_EQ(Shown("NeedMoney1"), "2");
    EXPECT_TRUE(Row(kMissingMark, 0)->IsVisible());
    EXPECT_FALSE(Row(kMissingMark, 1)->IsVisible());
    EXPECT_FALSE(Row(kComponentAmount, 1)->IsVisible());
    EXPECT_FALSE(Part("Upgrade")->IsEnabled());

    // Levels of 4,000,000,000 are multiplied, not repeated.
    Show(Answer(kHealthSlot, 0, 0, {}, {{kArmourPlating, -294967296}}));
    EXPECT_EQ(Shown("Text"), " +2147483647");

    // Every cut of a whole answer: nothing breaks.
    const game::testing::MessageBytes whole =
        game::testing::BytesOf(Answer(kHealthSlot, 10, 1, {{kUpgradeRobotInGameOrePrototype, 1}}, {{kHealthLevel, 1}}));
    for (size_t length = 1; length < whole.size(); ++length)
        SendBytes(game::testing::MessageBytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    ASSERT_TRUE(Settle());
    Show(Answer(kHealthSlot, 0, 0, {{-1, 1}, {4000, 1}, {kUpgradeRobotInGameOrePrototype, 1}}, {{-1, 1}, {4000, 2}}));
    EXPECT_FALSE(Row(kComponentPicture, 0)->IsVisible());
    EXPECT_FALSE(Row(kComponentPicture, 1)->IsVisible());
    EXPECT_TRUE(Row(kComponentPicture, 2)->IsVisible());
    EXPECT_EQ(Shown("Text"), "");
    EXPECT_TRUE(Part("Upgrade")->IsEnabled());
}

TEST_F(UpgradeRobotInGame, TheScreenClosesOffTheUpgradeCellAndShowsNothingWithoutALevelItem)
{
    OpenUpgrade(false);
    EXPECT_TRUE(Rows().empty());
    Show(Answer(kHealthSlot, 0, 0, {}, {{kHealthLevel, 1}}));
    EXPECT_EQ(Shown("Text"), " +10%");

    SetCell(0);
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("UpgradeRobot"); }));
    // The parameters screen slides out and then closes.
    EXPECT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsRobot"); }));
    // An answer for the closed screen changes nothing shown.
    Show(Answer(kHealthSlot, 0, 0, {}, {}));
    EXPECT_TRUE(dialogs().IsOpen("Game"));
}

// The robot parameters panel comes and goes with the screen however quickly
// the player closes and reopens it: reopened while the panel slides out, it
// comes back in; closed again, it goes out and stays out.
TEST_F(UpgradeRobotInGame, TheRobotPanelFollowsTheScreenThroughAQuickCloseAndReopen)
{
    OpenUpgrade();
    ASSERT_TRUE(FramesUntil([&] { return RobotPanelIn(); }));

    CloseUpgrade();
    Frame();
    ASSERT_TRUE(dialogs().IsOpen("ParamsRobot"));
    ASSERT_GT(RobotPanel()->x, kUpgradeRobotInGamePanelX);
    ASSERT_TRUE(dialogs().OpenDialog("UpgradeRobot"));
    ASSERT_TRUE(FramesUntil([&] { return RobotPanelIn(); }));
    Frames(20);
    EXPECT_TRUE(RobotPanelIn());

    CloseUpgrade();
    Frame();
    ASSERT_TRUE(dialogs().OpenDialog("UpgradeRobot"));
    Frame();
    CloseUpgrade();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsRobot"); }));
    Frames(20);
    EXPECT_FALSE(dialogs().IsOpen("ParamsRobot"));
}

// Opened over the hero parameters, the screen slides them out to bring the
// robot's in; closed before they are out, it leaves neither panel open.
TEST_F(UpgradeRobotInGame, ClosedWhileTheHeroPanelGivesWayItOpensNoRobotPanel)
{
    ScriptPlayer();
    ScriptItem(kUpgradeRobotInGameLevels, kLevelsPrototype, In(kRobot, 1, 13));
    ASSERT_TRUE(EnterGame());
    SetCell(kUpgradeRobotInGameUpgradeCell);
    Click(ItemOf("Game", {"HeroParams"}));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ParamsHero"); }));
    Frames(20);

    ASSERT_TRUE(dialogs().OpenDialog("UpgradeRobot"));
    Frame();
    ASSERT_TRUE(dialogs().IsOpen("ParamsHero"));
    CloseUpgrade();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsHero"); }));
    Frames(20);
    EXPECT_FALSE(dialogs().IsOpen("ParamsRobot"));
    EXPECT_FALSE(dialogs().IsOpen("ParamsHero"));
}

// The second-currency cost is met up to exactly what the hero holds, at
// the most a hero keeps.
TEST_F(UpgradeRobotInGame, ASecondCurrencyCostUpToWhatTheHeroHoldsIsMet)
{
    constexpr uint16_t kHeld = 50000;
    game::testing::HeroValues hero;
    hero.secondMoney = kHeld;
    ScriptPlayer(hero);
    ScriptItem(kUpgradeRobotInGameLevels, kLevelsPrototype, In(kRobot, 1, 13));
    ASSERT_TRUE(EnterGame());
    SetCell(kUpgradeRobotInGameUpgradeCell);
    ASSERT_TRUE(dialogs().OpenDialog("UpgradeRobot"));
    Frame();

    for (const auto& [cost, met] : {std::pair{kHeld, true}, std::pair{uint16_t{kHeld + 1}, false}}) {
        SCOPED_TRACE(cost);
        Show(Answer(kHealthSlot, 0, cost, {}, {}));
        EXPECT_EQ(Shown("NeedMoney1"), std::to_string(cost));
        const engine::Color4F colour = Part("NeedMoney1")->AsText()->GetTextColor();
        EXPECT_EQ(colour.g == 0.0f && colour.b == 0.0f, !met);
        EXPECT_EQ(Part("Upgrade")->IsEnabled(), met);
    }
}
